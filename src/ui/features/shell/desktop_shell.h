#pragma once

#include "ui/view_models/navigation.h"

#include <QHash>
#include <QList>
#include <QPointer>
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
    // shows its title alone. A page that is a ShownPage is told each time it comes on screen.
    using PageFactory = std::function<QWidget*(QWidget* parent)>;
    struct Hooks
    {
        QHash<QString, PageFactory> pages;
        // Read as well when the page under this key comes on screen, for pages that read nothing themselves
        // then; a failure is shown on the page.
        QHash<QString, std::function<void()>> readOnShow;
        std::function<bool()> customersEnabled;
        // Calls onChange, for as long as receiver lives, whenever the settings may have changed: the
        // navigation follows the customers switch at once.
        std::function<void(QObject* receiver, std::function<void()> onChange)> watchSettings;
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
    // Opens a destination by its key, and has its page read again; an unknown key changes nothing.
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
    // `opened`: someone chose the page, which then reads again even when it was showing already.
    void showSelectedPage(bool opened);
    void announceShown(QWidget* page);
    void tellShown(QWidget* page);
    void followSettings();
    void maybeShowUpdateNotice();

    SessionViewModel& m_session;
    Hooks m_hooks;
    QList<Destination> m_destinations;
    QString m_selectedKey;
    bool m_customersOn = false;
    bool m_noticeShown = false;
    // The page to tell it is shown once the current turn of the event loop is over.
    QPointer<QWidget> m_shownPending;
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
