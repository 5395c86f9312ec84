/*
 * Checks the conversion of three component texts to a packed colour and of a colour back to text.
 * A component is read as a 32-bit integer and only its low byte is kept, with red in bits 0 to 7,
 * green in 8 to 15 and blue in 16 to 23. Texts that are no such integer must raise ConversionError
 * with the offending text quoted unchanged. The tables of accepted and refused texts are run
 * through each of the three positions, so no component can follow rules of its own.
 */
#include "colourcodec.h"
#include "errors.h"

#include <QTest>

#include <string>

// Qt Test finds the private slots by name and runs each one ending in _data before its namesake to
// fill the table, so both names must change together.
class TestColourCodec : public QObject {
    Q_OBJECT

private slots:
    void acceptedComponent_data();
    void acceptedComponent();
    void refusedComponent_data();
    void refusedComponent();
    void componentsPackRedGreenBlue();
    void firstBadComponentIsReported_data();
    void firstBadComponentIsReported();
    void colorToRgbText_data();
    void colorToRgbText();
    void roundTripKeepsLowByteWithoutLeadingZeros();
};

// The accepted form is optional leading spaces, an optional sign, an optional hex prefix ($, 0x or
// x in either case) and at least one digit. The expected value is the low byte of the result: 300
// - 256 = 44.
void TestColourCodec::acceptedComponent_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("component");

    QTest::newRow("zero") << QByteArray("0") << 0U;
    QTest::newRow("255") << QByteArray("255") << 255U;
    QTest::newRow("256 wraps") << QByteArray("256") << 0U;
    QTest::newRow("300") << QByteArray("300") << 44U;
    QTest::newRow("-1") << QByteArray("-1") << 255U;
    QTest::newRow("plus sign") << QByteArray("+7") << 7U;
    QTest::newRow("leading zeros") << QByteArray("007") << 7U;
    QTest::newRow("many leading zeros") << QByteArray("000000000000000000042") << 42U;
    QTest::newRow("leading spaces") << QByteArray("   12") << 12U;
    // Negative numbers wrap in two's complement: -7 + 256 = 249.
    QTest::newRow("spaces then sign") << QByteArray(" -7") << 249U;
    QTest::newRow("largest int") << QByteArray("2147483647") << 255U;
    // The smallest int is 0x80000000, whose low byte is 0.
    QTest::newRow("smallest int") << QByteArray("-2147483648") << 0U;
    QTest::newRow("dollar") << QByteArray("$1FF") << 255U;
    QTest::newRow("lower-case digits") << QByteArray("$ff") << 255U;
    QTest::newRow("negative dollar") << QByteArray("-$10") << 240U;
    QTest::newRow("0x") << QByteArray("0x2C") << 44U;
    QTest::newRow("0X") << QByteArray("0X2c") << 44U;
    QTest::newRow("x") << QByteArray("x2C") << 44U;
    QTest::newRow("X") << QByteArray("X2C") << 44U;
    QTest::newRow("signed 0x") << QByteArray("+0x10") << 16U;
    // Eight hex digits are taken as a 32-bit pattern, so this is -1 and the next row, with a minus
    // sign, is 1. The same number in decimal is refused below.
    QTest::newRow("all ones is -1") << QByteArray("$FFFFFFFF") << 255U;
    QTest::newRow("minus all ones") << QByteArray("-$FFFFFFFF") << 1U;
    QTest::newRow("top bit set") << QByteArray("$80000001") << 1U;
    // Twelve digits are fine here because only those after the leading zeros count towards the
    // limit of eight.
    QTest::newRow("leading hex zeros do not count") << QByteArray("$0000000001FF") << 255U;
}

// The other two components are "0", so the result must be the component shifted to its own place
// with every other bit clear.
void TestColourCodec::acceptedComponent()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, component);

    const std::string t = text.toStdString();
    QCOMPARE(RgbTextToColor(t, "0", "0"), component);
    QCOMPARE(RgbTextToColor("0", t, "0"), component << 8);
    QCOMPARE(RgbTextToColor("0", "0", t), component << 16);
}

// Each row breaks one rule of the accepted form: no digits, a character out of place, or a value
// that does not fit.
void TestColourCodec::refusedComponent_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("plus alone") << QByteArray("+");
    QTest::newRow("minus alone") << QByteArray("-");
    QTest::newRow("dollar alone") << QByteArray("$");
    QTest::newRow("0x alone") << QByteArray("0x");
    QTest::newRow("x alone") << QByteArray("x");
    QTest::newRow("sign and prefix alone") << QByteArray("-$");
    QTest::newRow("fraction") << QByteArray("1.5");
    // Blanks are allowed only in front, and the next row shows that a tab does not count as one.
    QTest::newRow("trailing space") << QByteArray("12 ");
    QTest::newRow("tab before") << QByteArray("\t12");
    QTest::newRow("space after sign") << QByteArray("- 1");
    QTest::newRow("two signs") << QByteArray("+-1");
    QTest::newRow("sign after prefix") << QByteArray("$-1");
    QTest::newRow("space after prefix") << QByteArray("$ 1");
    QTest::newRow("exponent") << QByteArray("1e2");
    QTest::newRow("word") << QByteArray("abc");
    QTest::newRow("hex digits without prefix") << QByteArray("FF");
    QTest::newRow("bad hex digit") << QByteArray("$1G");
    QTest::newRow("double prefix") << QByteArray("0x$1");
    // Decimal numbers must lie within the signed 32-bit range, -2147483648 to 2147483647; this row
    // and the next three are outside it.
    QTest::newRow("unsigned 32-bit maximum") << QByteArray("4294967295");
    QTest::newRow("one past largest int") << QByteArray("2147483648");
    QTest::newRow("one below smallest int") << QByteArray("-2147483649");
    QTest::newRow("overflows 64 bits") << QByteArray("99999999999999999999999");
    // Nine significant hex digits need more than 32 bits.
    QTest::newRow("nine hex digits") << QByteArray("$100000000");
}

// The other positions hold a valid "1", so the text under test is the only one the error can name.
void TestColourCodec::refusedComponent()
{
    QFETCH(QByteArray, text);

    const std::string t = text.toStdString();
    const std::string expected = "'" + t + "' is not a valid integer value";
    for (int position = 0; position < 3; ++position) {
        try {
            RgbTextToColor(position == 0 ? t : "1", position == 1 ? t : "1", position == 2 ? t : "1");
            // Reached only when nothing was thrown; the position tells which component let the
            // text through.
            QFAIL(qPrintable(QStringLiteral("accepted in position %1").arg(position)));
        } catch (const ConversionError &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray::fromStdString(expected));
        }
    }
}

// The first case is 255 + 128 * 256 + 0 * 65536 = 0x0080FF.
void TestColourCodec::componentsPackRedGreenBlue()
{
    QCOMPARE(RgbTextToColor("255", "128", "0"), ColourValue{0x0080FF});
    QCOMPARE(RgbTextToColor("1", "2", "3"), ColourValue{0x030201});
    QCOMPARE(RgbTextToColor("-1", "-1", "-1"), ColourValue{0xFFFFFF}); // top byte stays 0
}

// With two bad components, the message must name the leftmost one: red is checked before green and
// green before blue.
void TestColourCodec::firstBadComponentIsReported_data()
{
    QTest::addColumn<QByteArray>("r");
    QTest::addColumn<QByteArray>("g");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("red before green") << QByteArray("r") << QByteArray("g") << QByteArray("1")
                                      << QByteArray("'r' is not a valid integer value");
    // An empty text is an error as well and is quoted as a pair of apostrophes with nothing
    // between them.
    QTest::newRow("green before blue") << QByteArray("1") << QByteArray("") << QByteArray("b")
                                       << QByteArray("'' is not a valid integer value");
    // The leading blanks are legal in a number but must still appear in the message, so the text
    // may not be trimmed before it is quoted.
    QTest::newRow("text kept as given") << QByteArray("1") << QByteArray("2") << QByteArray("  1.5")
                                        << QByteArray("'  1.5' is not a valid integer value");
}

// Only ConversionError is caught, so an error of another type does not pass for the expected one.
void TestColourCodec::firstBadComponentIsReported()
{
    QFETCH(QByteArray, r);
    QFETCH(QByteArray, g);
    QFETCH(QByteArray, b);
    QFETCH(QByteArray, message);

    try {
        RgbTextToColor(r.toStdString(), g.toStdString(), b.toStdString());
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QCOMPARE(QByteArray(e.what()), message);
    }
}

// Components come out in decimal, separated by single blanks, red first from the lowest byte.
void TestColourCodec::colorToRgbText_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("black") << 0U << QByteArray("0 0 0");
    QTest::newRow("white") << 0xFFFFFFU << QByteArray("255 255 255");
    QTest::newRow("red first") << 0x0080FFU << QByteArray("255 128 0");
    QTest::newRow("blue last") << 0x030201U << QByteArray("1 2 3");
    QTest::newRow("face colour of an unloaded swatch") << 0xFF00000FU << QByteArray("15 0 0");
    // The bytes from the lowest up are 0x78 = 120, 0x56 = 86 and 0x34 = 52; 0x12 is dropped.
    QTest::newRow("top byte ignored") << 0x12345678U << QByteArray("120 86 52");
}

void TestColourCodec::colorToRgbText()
{
    QFETCH(uint, colour);
    QFETCH(QByteArray, text);

    QCOMPARE(QByteArray::fromStdString(ColorToRgbText(colour)), text);
}

// The text is normalised rather than preserved: "007" returns as 7, 256 as 0 and -1 as 255. Hex
// input returns as decimal, with $1FF = 511 cut to 255.
void TestColourCodec::roundTripKeepsLowByteWithoutLeadingZeros()
{
    QCOMPARE(QByteArray::fromStdString(ColorToRgbText(RgbTextToColor("007", "256", "-1"))),
             QByteArray("7 0 255"));
    QCOMPARE(QByteArray::fromStdString(ColorToRgbText(RgbTextToColor("$1FF", "0x2C", "-$10"))),
             QByteArray("255 44 240"));
}

// The conversions need no application object, so none is created. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestColourCodec)
#include "tst_colourcodec.moc"
