#pragma once
// A pump runs no user input: the window system's input waits in its queue
// (ExcludeUserInputEvents), but a screen reader's bridge takes each key from
// there, asks the reader, and posts a copy of it to the window, which a pump
// would deliver in the middle of the handler that pumps. While a pump runs,
// such copies wait here, in order, and are posted again when it ends.

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace korvan {

class KeyCopiesHold : public QObject
{
public:
    // Pumps may nest: the copies wait until the outermost one ends.
    void pumpStarted();
    void pumpEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void postHeldCopies();

    int iPumpDepth = 0;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
};

}
