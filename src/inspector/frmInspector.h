#pragma once
// The inspector: a tool window of the main window that shows the bytes at the
// selected offset as numbers and writes a number typed into a row. The rules
// are Inspection's; this window shows them and hands it the user's entries.

#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "inspector/inspection.h"
#include "inspector/rowgroups.h"
#include "inspector/inspectorfeed.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// F6 alone: the key between the page and the inspector.
bool isFocusSwitchKey(const QEvent *event);

class frmInspector : public QWidget, public korvan::inspector::PageWatcher {
    Q_OBJECT
public:
    frmInspector(QWidget *owner, korvan::ByteSource &file, korvan::inspector::ValueWriter writer);

    // The main window's news, through its InspectorFeed.
    void showOffset(std::optional<std::int32_t> offset) override;
    void pageReadAgain() override;
    void pageByteTyped(std::int32_t offset) override;

    // Shows it at its stored place, or where the window manager puts it;
    // inside the main window, below the page, where the compositor places
    // windows itself.
    void open();
    // Stores its place and hides it.
    void putAway();
    // The main window's Ctrl+I: opens it, or puts it away. Inside the main
    // window it may hold the focus: `giveFocusBack` is called first, so the
    // keys go back to the page, where hiding it would give them to the next control.
    void toggle(const std::function<void()> &giveFocusBack);
    // The main window's F6, the inspector shown: the keys go to the first row
    // F6 reaches, as of the X server time of the key (a window of its own
    // takes them at once, not when the window manager gets to it). F6 in a
    // row gives the main window the keys and asks for the page (pageAsked).
    void takeFocus(std::uint64_t userTime);

signals:
    void pageAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct RowControls {
        QLabel *name = nullptr;
        QLineEdit *value = nullptr;
        QLabel *note = nullptr;
    };

    void createControls();
    void placeRows();
    void showGroup(korvan::inspector::Group group, bool shown);
    void showChanges();
    void setChangedRows();
    void showRow(korvan::inspector::Row row);
    void enterRow(korvan::inspector::Row row);
    void giveBackFocus(std::uint64_t userTime);
    RowControls &controlsOf(korvan::inspector::Row row);

    korvan::inspector::Inspection inspection;
    std::array<RowControls, korvan::inspector::kRowCount> rowControls;
    korvan::inspector::ShownGroups shownGroups{};
    std::array<QCheckBox *, korvan::inspector::kGroupCount> groupBoxes{};
    bool bPlaced = false;
    bool bRowsShown = false; // set at the first offset given
    QSize ownerAlone; // the main window's size without the inspector inside
};
