#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits, with the middle
// left out when it does not, since the end of a path or message is what tells
// one from another. The whole text is its tooltip.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);

    // What the label shows at its present width.
    [[nodiscard]] QString displayedText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
