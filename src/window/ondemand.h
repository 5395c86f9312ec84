#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// A dialog built on its first use. One of Qt's file or colour dialogs costs
// tens of milliseconds to build (its file system model, its icon lookups):
// start-up would otherwise spend them on dialogs that most sessions never open,
// before the one it needs first is on screen.
template <typename Dialog> class TOnDemand {
public:
    // `setUp` runs once, on the dialog just built.
    explicit TOnDemand(QWidget *parent, std::function<void(Dialog &)> setUp = {})
        : Parent(parent), SetUp(std::move(setUp))
    {
    }

    // The dialog is also a child of its parent, which may delete it first
    // (when the holder itself is destroyed among the parent's children).
    ~TOnDemand() { delete Built.data(); }
    TOnDemand(const TOnDemand &) = delete;
    TOnDemand &operator=(const TOnDemand &) = delete;
    TOnDemand(TOnDemand &&) = delete;
    TOnDemand &operator=(TOnDemand &&) = delete;

    Dialog &operator*() { return Get(); }
    Dialog *operator->() { return &Get(); }

private:
    Dialog &Get()
    {
        if (Built.isNull()) {
            Built = new Dialog(Parent);
            if (SetUp)
                SetUp(*Built);
        }
        return *Built;
    }

    QWidget *Parent;
    std::function<void(Dialog &)> SetUp;
    QPointer<Dialog> Built;
};
