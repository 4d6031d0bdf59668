#include "placement/mWinState.h"

#include <optional>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "placement/placementrule.h"

namespace mWinState {

namespace {

const QString kApplication = QStringLiteral("Korvan");
const QString kSection = QStringLiteral("WinStates");

QString keyOf(const QWidget &window, const char *suffix)
{
    return window.objectName() + QLatin1String(suffix);
}

void writeTwips(QSettings &store, const QString &key, int pixels)
{
    store.setValue(key, QString::number(korvan::pixelsToTwips(pixels)));
}

// The stored coordinate in pixels, or nothing when there is none or the text
// is not a number. Without an entry the window is not moved at all, so that
// the window manager places it.
std::optional<int> restoredPixels(const QSettings &store, const QString &key, int screenPixels)
{
    if (!store.contains(key))
        return std::nullopt;
    bool converted = false;
    const float twips = store.value(key).toString().toFloat(&converted);
    if (!korvan::countsAsNumber(converted, twips))
        return std::nullopt;
    const float screenTwips = static_cast<float>(korvan::pixelsToTwips(screenPixels));
    return korvan::twipsToPixels(korvan::clampToScreen(twips, screenTwips));
}

}

void SaveWindowState(QWidget &window)
{
    // A full-screen window's place is the screen's, not one to come back to.
    const bool inNormalState = !window.isMinimized() && !window.isMaximized() && !window.isFullScreen();
    // Mapped once the window system has shown the window, and with that placed it.
    const bool shown = window.testAttribute(Qt::WA_Mapped);
    const bool reportsPosition = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const korvan::StoredPlacement stored = korvan::placementToStore(shown, inNormalState, reportsPosition);
    if (stored == korvan::StoredPlacement::Nothing)
        return;
    const QSize frame = window.frameGeometry().size();
    QSettings store(kApplication, kApplication);
    store.beginGroup(kSection);
    if (stored == korvan::StoredPlacement::PositionAndSize) {
        writeTwips(store, keyOf(window, "_LEFT"), window.pos().x());
        writeTwips(store, keyOf(window, "_TOP"), window.pos().y());
    }
    writeTwips(store, keyOf(window, "_WIDTH"), frame.width());
    writeTwips(store, keyOf(window, "_HEIGHT"), frame.height());
}

void GetWindowState(QWidget &window)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QSettings store(kApplication, kApplication);
    store.beginGroup(kSection);
    const std::optional<int> left =
        restoredPixels(store, keyOf(window, "_LEFT"), screen.width());
    if (!left)
        return;
    window.move(*left, window.pos().y());
    const std::optional<int> top =
        restoredPixels(store, keyOf(window, "_TOP"), screen.height());
    if (!top)
        return;
    window.move(window.pos().x(), *top);
}

void SaveWindowChoice(const QWidget &window, const char *name, const QString &text)
{
    QSettings store(kApplication, kApplication);
    store.beginGroup(kSection);
    store.setValue(keyOf(window, name), text);
}

std::optional<QString> GetWindowChoice(const QWidget &window, const char *name)
{
    QSettings store(kApplication, kApplication);
    store.beginGroup(kSection);
    const QString key = keyOf(window, name);
    if (!store.contains(key))
        return std::nullopt;
    return store.value(key).toString();
}

}
