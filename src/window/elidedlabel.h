#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits, with the middle
// left out when it does not, since the end of a path or message is what tells
// one from another. Hovering it shows the whole text, whichever way the text
// was set.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // What the label shows at its present width.
    [[nodiscard]] QString DisplayedText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
