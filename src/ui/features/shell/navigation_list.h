#pragma once

#include "ui/view_models/navigation.h"

#include <QListWidget>

namespace vildo {

// The shell's list of destinations, drawn by the theme in one of two forms: icon and label side by
// side (wide panel, drawer) or the icon alone, centred, with the label in its tooltip (narrow rail).
// Every destination stays in sight: on a short window the items close up, down to a least height.
// It takes the keyboard: Tab reaches it, the arrows move the focus mark, Enter or Space opens.
// Moving the focus mark does not open anything; only opening moves the selection.
class NavigationList : public QListWidget
{
    Q_OBJECT

public:
    enum class Form
    {
        Wide,
        Rail
    };
    enum Role
    {
        KeyRole = Qt::UserRole,
        IconRole,
        SelectedRole,
    };

    static constexpr int fullItemHeight = 44;
    static constexpr int leastItemHeight = 30;

    NavigationList(Form form, const QList<Destination>& destinations, QWidget* parent = nullptr);

    Form form() const { return m_form; }
    // Marks the destination whose page is showing and puts the focus mark on it.
    void setSelectedRow(int row);
    int selectedRow() const;
    // The tooltip of a destination: its label and, when it has one, its shortcut.
    void setShortcutText(int row, const QString& shortcut);
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }
    int itemHeight() const { return m_itemHeight; }

signals:
    void opened(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitItems();

    Form m_form;
    int m_itemHeight = fullItemHeight;
    // The focus ring shows only to someone who came here with the keyboard.
    bool m_keyboardFocus = false;
};

} // namespace vildo
