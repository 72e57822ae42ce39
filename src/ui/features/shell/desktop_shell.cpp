/*
 * Hosts the signed-in employee's pages in a stack and builds the navigation around it. As the
 * window width crosses the thresholds, it switches between a wide side panel, a narrow rail, and a
 * top bar with a slide-in drawer. rebuild derives the destinations from the session's employee and
 * the customers setting, keeps the chosen page by its key, and then rebuilds the chrome, the
 * Ctrl+digit shortcuts and the shown page; a resize that changes the layout rebuilds only the
 * chrome. Pages are made on first use from the hook factories and cached by key. Each time a page
 * comes into view, it is told so once, after the current event turn.
 */
#include "ui/features/shell/desktop_shell.h"

#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/shell/navigation_list.h"
#include "ui/features/shell/shown_page.h"
#include "ui/view_models/session_view_model.h"

#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

constexpr int widePanel = 232;
constexpr int railPanel = 84;
constexpr int drawerWidth = 280;
// Ctrl+1 to Ctrl+9; destinations past the ninth get no shortcut and no shortcut text.
constexpr int shortcutCount = 9;

QWidget* placeholderPage(const QString& title, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new PageHeader(title));
    layout->addStretch();
    return page;
}

QKeySequence shortcutFor(int index)
{
    // Index 0 gives Ctrl+1 and index 8 gives Ctrl+9; callers keep the index below shortcutCount so
    // the key stays a digit.
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + index)));
}

// The program's tile, with its name beside it in the wide panel.
QWidget* mark(bool withName, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("shellMark"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(withName ? 4 : 0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(brandTile(44, row));
    if (withName) {
        auto* name = new QLabel(QStringLiteral("Вилдо"), row);
        AppTheme::setTextStyle(name, AppTheme::TextStyle::Heading);
        layout->addWidget(name, 1);
    }
    return row;
}

// A dismissing layer behind the drawer: a click anywhere outside closes it.
class Shade : public QWidget
{
public:
    Shade(QWidget* parent, std::function<void()> onClick) : QWidget(parent), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("drawerShade"));
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // Any press on the shade closes the drawer and goes no further, so the page beneath never gets
    // that click.
    void mousePressEvent(QMouseEvent*) override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Thresholds are tested from the widest down, so a width that reaches wideFrom is Wide even though
// it also passes railFrom.
DesktopShell::Layout DesktopShell::layoutForWidth(int width)
{
    if (width >= wideFrom)
        return Layout::Wide;
    if (width >= railFrom)
        return Layout::Rail;
    return Layout::TopBar;
}

DesktopShell::DesktopShell(SessionViewModel& session, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_session(session), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("desktopShell"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bodyWidget = new QWidget(this);
    m_body = new QHBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    outer->addWidget(bodyWidget, 1);

    m_divider = makeDivider(Qt::Vertical, bodyWidget);
    m_divider->setObjectName(QStringLiteral("shellDivider"));
    m_stack = new QStackedWidget(bodyWidget);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    m_body->addWidget(m_divider);
    m_body->addWidget(m_stack, 1);

    // The no-rights page is what the stack shows whenever no destination is selected, as happens
    // for an employee with an empty list.
    m_noRights = new QWidget(m_stack);
    auto* noRightsLayout = new QVBoxLayout(m_noRights);
    noRightsLayout->addStretch();
    auto* noRightsText = new QLabel(QStringLiteral("Для сотрудника не назначены права"), m_noRights);
    noRightsText->setObjectName(QStringLiteral("noRightsLabel"));
    noRightsText->setAlignment(Qt::AlignCenter);
    noRightsLayout->addWidget(noRightsText);
    // Without any page he would be stuck at the till until the program is restarted.
    noRightsLayout->addWidget(logoutButton(QStringLiteral("Выйти")), 0, Qt::AlignHCenter);
    noRightsLayout->addStretch();
    m_stack->addWidget(m_noRights);

    // The layout is picked from the width at construction; resizeEvent replaces it once the width
    // crosses a threshold.
    m_layout = layoutForWidth(width());
    rebuild();
    if (m_hooks.watchSettings)
        m_hooks.watchSettings(this, [this] { followSettings(); });
}

int DesktopShell::selectedIndex() const
{
    // A linear search by key; -1 when the key is empty or the employee is no longer offered that
    // page.
    for (int i = 0; i < m_destinations.size(); ++i) {
        if (m_destinations[i].key == m_selectedKey)
            return i;
    }
    return -1;
}

QWidget* DesktopShell::currentPage() const
{
    return m_stack->currentWidget();
}

void DesktopShell::rebuild()
{
    // A missing hook counts as customers switched off.
    m_customersOn = m_hooks.customersEnabled && m_hooks.customersEnabled();
    // With no employee in the session the list is empty, which leads to the no-rights page and no
    // chrome.
    m_destinations =
        m_session.employee() ? destinationsFor(*m_session.employee(), m_customersOn) : QList<Destination>();
    // The page stays chosen while the employee may still open it, wherever it has moved in the list.
    if (selectedIndex() < 0)
        m_selectedKey = m_destinations.isEmpty() ? QString() : m_destinations.first().key;
    buildChrome();
    buildShortcuts();
    showSelectedPage(false);
    maybeShowUpdateNotice();
}

void DesktopShell::followSettings()
{
    // Only a change of the customers setting rebuilds; other setting changes leave the shell as it
    // is.
    const bool customers = m_hooks.customersEnabled && m_hooks.customersEnabled();
    if (customers != m_customersOn)
        rebuild();
}

void DesktopShell::selectKey(const QString& key)
{
    // Unknown keys are ignored, so a stale shortcut or list click cannot select a page the
    // employee may not open.
    const bool known = std::any_of(m_destinations.cbegin(), m_destinations.cend(),
                                   [&key](const Destination& destination) { return destination.key == key; });
    if (!known)
        return;
    m_selectedKey = key;
    closeDrawer();
    // The lists stay: a click on one of them is still being handled while we get here.
    markSelection();
    showSelectedPage(true);
}

void DesktopShell::select(int index)
{
    if (index >= 0 && index < m_destinations.size())
        selectKey(m_destinations[index].key);
}

void DesktopShell::markSelection()
{
    const int selected = selectedIndex();
    for (auto* list : findChildren<NavigationList*>())
        list->setSelectedRow(selected);
}

void DesktopShell::buildShortcuts()
{
    // Shortcuts are rebuilt on each rebuild so Ctrl+N always matches the N-th destination in the
    // current order.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    for (int i = 0; i < m_destinations.size() && i < shortcutCount; ++i) {
        auto* shortcut = new QShortcut(shortcutFor(i), this);
        shortcut->setContext(Qt::WindowShortcut);
        const QString key = m_destinations[i].key;
        connect(shortcut, &QShortcut::activated, this, [this, key] { selectKey(key); });
        m_shortcuts.append(shortcut);
    }
}

void DesktopShell::buildChrome()
{
    // The old chrome is destroyed before new chrome is built, and each pointer is reset so the
    // drawer methods see null in the side layouts.
    delete m_side;
    m_side = nullptr;
    delete m_topBar;
    m_topBar = nullptr;
    delete m_drawer;
    m_drawer = nullptr;
    delete m_shade;
    m_shade = nullptr;

    const bool empty = m_destinations.isEmpty();
    // The vertical divider separates the side panel from the pages, so it is hidden in the top-bar
    // layout and when there is no navigation.
    m_divider->setVisible(!empty && m_layout != Layout::TopBar);
    if (empty)
        return;
    if (m_layout == Layout::TopBar) {
        m_topBar = buildTopBar();
        // The top bar goes above the body in the outer vertical layout, not into the horizontal
        // body.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_topBar);
        buildDrawer();
    } else {
        m_side = buildSidePanel(m_layout == Layout::Wide);
        m_body->insertWidget(0, m_side);
    }
}

NavigationList* DesktopShell::buildNavigation(bool rail, const QString& objectName)
{
    auto* list =
        new NavigationList(rail ? NavigationList::Form::Rail : NavigationList::Form::Wide, m_destinations);
    list->setObjectName(objectName);
    for (int i = 0; i < m_destinations.size() && i < shortcutCount; ++i)
        list->setShortcutText(i, shortcutFor(i).toString(QKeySequence::NativeText));
    list->setSelectedRow(selectedIndex());
    // The list reports a row index; select checks its bounds before turning it into a key.
    connect(list, &NavigationList::opened, this, &DesktopShell::select);
    return list;
}

QWidget* DesktopShell::logoutButton(const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("logoutButton"));
    button->setIcon(materialIcon(QStringLiteral("logout"), AppTheme::muted()));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this] {
        // The session's notification destroys this shell; let the click finish first.
        QTimer::singleShot(0, &m_session, [session = &m_session] { session->logout(); });
    });
    return button;
}

QWidget* DesktopShell::buildSidePanel(bool wide)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("sidePanel"));
    panel->setFixedWidth(wide ? widePanel : railPanel);
    auto* layout = new QVBoxLayout(panel);
    // The rail keeps its margins small: its labels need the width.
    layout->setContentsMargins(wide ? 12 : 4, 16, wide ? 12 : 4, 12);
    layout->setSpacing(8);
    layout->addWidget(mark(wide, panel), 0, wide ? Qt::Alignment() : Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(buildNavigation(!wide, QStringLiteral("navigation")), 1);
    layout->addWidget(makeDivider(Qt::Horizontal));

    // Side panels are built only when the destinations are not empty, which needs an employee, so
    // the dereference always has one.
    const Employee& employee = *m_session.employee();
    if (!wide) {
        layout->addWidget(logoutButton(QStringLiteral("Выйти (%1)").arg(employee.name())), 0,
                          Qt::AlignHCenter);
        return panel;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* avatar = new QLabel;
    avatar->setPixmap(materialIcon(QStringLiteral("account_circle"), AppTheme::primary(), 32).pixmap(32, 32));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("employeeName"));
    // The panel less its margins, the avatar, the log-out button and the gaps between them.
    name->setText(
        name->fontMetrics().elidedText(employee.name(), Qt::ElideRight, widePanel - 24 - 32 - 36 - 2 * 8));
    name->setToolTip(employee.name());
    texts->addWidget(name);
    // The seeded administrator is called "Администратор"; saying it twice tells nothing.
    const QString roleTitle = employee.isAdmin() ? QStringLiteral("Администратор") : QStringLiteral("Кассир");
    auto* role = new QLabel(roleTitle);
    role->setObjectName(QStringLiteral("employeeRole"));
    AppTheme::setTextStyle(role, AppTheme::TextStyle::Label);
    AppTheme::setTone(role, AppTheme::mutedTone);
    // hide() only: showing a label that has no parent yet would open it as a window of its own.
    if (employee.name().trimmed().compare(roleTitle, Qt::CaseInsensitive) == 0)
        role->hide();
    texts->addWidget(role);
    row->addLayout(texts, 1);
    row->addWidget(logoutButton(QStringLiteral("Выйти")));
    layout->addLayout(row);
    return panel;
}

QWidget* DesktopShell::buildTopBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("drawerButton"));
    menu->setIcon(materialIcon(QStringLiteral("menu"), AppTheme::muted()));
    menu->setIconSize(QSize(24, 24));
    menu->setToolTip(QStringLiteral("Разделы"));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, this, &DesktopShell::openDrawer);
    layout->addWidget(menu);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("point_of_sale"), AppTheme::primary(), 24).pixmap(24, 24));
    layout->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Вилдо"));
    AppTheme::setTextStyle(name, AppTheme::TextStyle::Heading);
    layout->addWidget(name);
    layout->addStretch();
    layout->addWidget(logoutButton(QStringLiteral("Выйти")));
    column->addLayout(layout);
    column->addWidget(makeDivider(Qt::Horizontal));
    return bar;
}

void DesktopShell::buildDrawer()
{
    // Shade and drawer are children of the shell itself and outside any layout, so they float over
    // the pages; both stay hidden until openDrawer.
    m_shade = new Shade(this, [this] { closeDrawer(); });
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    m_drawer->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_drawer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(16, 20, 12, 12);
    // The drawer is built only in buildChrome after the empty check, so an employee is present.
    auto* name = new QLabel(m_session.employee()->name());
    name->setObjectName(QStringLiteral("drawerEmployee"));
    AppTheme::setTextStyle(name, AppTheme::TextStyle::Heading);
    layout->addWidget(name);
    layout->addWidget(buildNavigation(false, QStringLiteral("drawerNavigation")), 1);
    row->addLayout(layout, 1);
    row->addWidget(makeDivider(Qt::Vertical));
    m_shade->hide();
    m_drawer->hide();
}

void DesktopShell::openDrawer()
{
    if (!m_drawer)
        return;
    // Geometry is set before showing so the drawer matches the current window size.
    placeDrawer();
    m_shade->show();
    // Raised in this order, the shade covers the pages and the drawer sits above the shade.
    m_shade->raise();
    m_drawer->show();
    m_drawer->raise();
    if (auto* list = m_drawer->findChild<NavigationList*>())
        list->setFocus(Qt::PopupFocusReason);
}

void DesktopShell::closeDrawer()
{
    if (m_drawer) {
        m_drawer->hide();
        m_shade->hide();
    }
}

void DesktopShell::placeDrawer()
{
    if (!m_drawer)
        return;
    m_shade->setGeometry(rect());
    // The drawer is 280 wide unless the window is narrower: a 240-pixel window gets a 240-pixel
    // drawer.
    m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
}

void DesktopShell::showSelectedPage(bool opened)
{
    QWidget* before = m_stack->currentWidget();
    const int index = selectedIndex();
    if (index < 0) {
        m_stack->setCurrentWidget(m_noRights);
        return;
    }
    const Destination& destination = m_destinations[index];
    // Pages stay cached by key across rebuilds, even after their destination leaves the list.
    QWidget* page = m_pages.value(destination.key);
    if (!page) {
        const PageFactory factory = m_hooks.pages.value(destination.key);
        // A key with no factory gets a placeholder holding only its title.
        page = factory ? factory(m_stack) : placeholderPage(destination.label, m_stack);
        page->setObjectName(QStringLiteral("page_") + destination.key);
        m_pages.insert(destination.key, page);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    // A rebuild that keeps the page on screen reads nothing: the session changes on every shift.
    if (page != before || opened)
        announceShown(page);
}

void DesktopShell::announceShown(QWidget* page)
{
    // After this frame, and once: several switches within one turn read only the page left showing.
    const bool queued = !m_shownPending.isNull();
    m_shownPending = page;
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        QWidget* shown = m_shownPending;
        m_shownPending = nullptr;
        // The page is told only if it is still current and an employee is still signed in.
        if (shown && m_stack->currentWidget() == shown && m_session.employee())
            tellShown(shown);
    });
}

void DesktopShell::tellShown(QWidget* page)
{
    if (auto* reader = dynamic_cast<ShownPage*>(page))
        reader->pageShown();
    // The key is found by reverse lookup in the page cache; a missing readOnShow entry gives an
    // empty function.
    const std::function<void()> read = m_hooks.readOnShow.value(m_pages.key(page));
    if (!read)
        return;
    try {
        read();
    } catch (const std::exception& error) {
        // A failed read is shown on the page itself rather than propagated.
        showError(page, error);
    }
}

void DesktopShell::maybeShowUpdateNotice()
{
    // The notice is offered at most once for each shell, and only to an administrator when the
    // hook exists and reports a version.
    if (m_noticeShown || !m_session.employee() || !m_session.employee()->isAdmin() ||
        !m_hooks.availableUpdate)
        return;
    const QString version = m_hooks.availableUpdate();
    if (version.isEmpty())
        return;
    m_noticeShown = true;
    QTimer::singleShot(0, this, [this, version] {
        showSnack(this, QStringLiteral("Доступно обновление ") + version, QStringLiteral("Открыть"),
                  [this] { select(int(m_destinations.size()) - 1); });
    });
}

void DesktopShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The chrome is rebuilt only when the layout changes, but the drawer is placed on every resize
    // so the shade keeps covering the whole window.
    const Layout wanted = layoutForWidth(event->size().width());
    if (wanted != m_layout) {
        m_layout = wanted;
        buildChrome();
    }
    placeDrawer();
}

} // namespace vildo
