#pragma once

#include "ui/view_models/navigation.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QShortcut;
class QStackedWidget;

namespace vildo {

class NavigationList;
class SessionViewModel;

// What a logged-in employee sees: the navigation his rights open, the chosen page, his name and a
// way out. Lives from log-in to log-out. Ctrl+1 … Ctrl+9 open the first nine destinations.
class DesktopShell : public QWidget
{
    Q_OBJECT

public:
    enum class Layout
    {
        Wide,
        Rail,
        TopBar
    };
    static constexpr int wideFrom = 1240;
    static constexpr int railFrom = 760;
    static Layout layoutForWidth(int width);

    // Pages of later features register here under their destination key; a destination without one
    // shows its title alone.
    using PageFactory = std::function<QWidget*(QWidget* parent)>;
    struct Hooks
    {
        QHash<QString, PageFactory> pages;
        std::function<bool()> customersEnabled;
        // The version an administrator can install now, or empty.
        std::function<QString()> availableUpdate;
    };

    explicit DesktopShell(SessionViewModel& session, Hooks hooks = {}, QWidget* parent = nullptr);

    Layout currentLayout() const { return m_layout; }
    const QList<Destination>& destinations() const { return m_destinations; }
    // The destination whose page is showing: its key, and its place in the current list (-1 when none).
    const QString& selectedKey() const { return m_selectedKey; }
    int selectedIndex() const;
    QWidget* currentPage() const;
    // Opens a destination by its key; an unknown key changes nothing.
    void selectKey(const QString& key);
    void select(int index);
    // Reads the destinations anew; falls back to the first when the chosen one is gone.
    void rebuild();
    void openDrawer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildChrome();
    void buildShortcuts();
    QWidget* buildSidePanel(bool wide);
    QWidget* buildTopBar();
    NavigationList* buildNavigation(bool rail, const QString& objectName);
    QWidget* logoutButton(const QString& tooltip);
    void buildDrawer();
    void closeDrawer();
    void placeDrawer();
    void markSelection();
    void showSelectedPage();
    void maybeShowUpdateNotice();

    SessionViewModel& m_session;
    Hooks m_hooks;
    QList<Destination> m_destinations;
    QString m_selectedKey;
    bool m_noticeShown = false;
    Layout m_layout = Layout::Wide;

    QBoxLayout* m_body = nullptr;
    QWidget* m_topBar = nullptr;
    QWidget* m_side = nullptr;
    QFrame* m_divider = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_noRights = nullptr;
    QWidget* m_shade = nullptr;
    QFrame* m_drawer = nullptr;
    QHash<QString, QWidget*> m_pages;
    QList<QShortcut*> m_shortcuts;
};

} // namespace vildo
