#include "formlook.h"

#include "cycledocument.h"
#include "recordcodec.h"
#include "ui_timecycleform.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>

void DressForm(Ui::TTimeCycleForm &ui)
{
    // Every caption is red, in every state of the window, and fits its text
    // in whatever font stands in for the form's.
    for (QLabel *label : {ui.Label1,  ui.Label2,  ui.Label3,  ui.Label4,  ui.Label5,  ui.Label6,  ui.Label7,
                          ui.Label8,  ui.Label9,  ui.Label10, ui.Label11, ui.Label12, ui.Label13, ui.Label14,
                          ui.Label15, ui.Label16, ui.Label17, ui.Label18, ui.Label19, ui.Label20, ui.Label21,
                          ui.Label22, ui.Label23, ui.Label24, ui.Label25, ui.Label26, ui.Label27}) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        label->adjustSize();
    }

    // "&Save" and "&Save As" share their access letter; Alt+S belongs to Save
    // alone, so it saves at once instead of only moving the focus between the
    // two buttons.
    ui.Button3->setShortcut(QKeySequence());

    for (const char *weather : WeatherTable)
        ui.WComboBox->addItem(QString::fromLatin1(weather));
    for (const char *time : TimeTable)
        ui.TimeComboBox->addItem(QString::fromLatin1(time));
    // Filling a list selects its first entry; nothing is selected until a
    // file has loaded.
    ui.WComboBox->setCurrentIndex(-1);
    ui.TimeComboBox->setCurrentIndex(-1);
}

QPushButton *AddStatusButton(QStatusBar *bar, const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, bar);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    // As narrow as its caption: the status bar's text has the width.
    QString bare = caption;
    bare.remove(QLatin1Char('&'));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(bare) + 24);
    bar->addPermanentWidget(button);
    return button;
}
