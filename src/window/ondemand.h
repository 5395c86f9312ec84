#pragma once

#include <QWidget>

#include <functional>
#include <memory>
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

    Dialog &operator*() { return Get(); }
    Dialog *operator->() { return &Get(); }

private:
    Dialog &Get()
    {
        if (Built == nullptr) {
            Built = std::make_unique<Dialog>(Parent);
            if (SetUp)
                SetUp(*Built);
        }
        return *Built;
    }

    QWidget *Parent;
    std::function<void(Dialog &)> SetUp;
    std::unique_ptr<Dialog> Built;
};
