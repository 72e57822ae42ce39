#include "ui/features/shell/desktop_shell.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/widgets.h"
#include "ui/view_models/session_view_model.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

constexpr int widePanel = 232;
constexpr int railPanel = 84;
constexpr int drawerWidth = 280;

QWidget* placeholderPage(const Destination& destination, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new PageHeader(destination.label));
    layout->addStretch();
    return page;
}

// The program's tile, with its name beside it in the wide panel.
QWidget* mark(bool withName, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("shellMark"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tile = new QLabel(row);
    tile->setPixmap(materialIcon(QStringLiteral("point_of_sale"), AppTheme::onPrimary(), 28).pixmap(28, 28));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(AppTheme::primary().name()));
    layout->addWidget(tile);
    if (withName) {
        auto* name = new QLabel(QStringLiteral("Вилдо"), row);
        QFont font = name->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.4);
        name->setFont(font);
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
        setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 80);"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

} // namespace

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
    if (!m_hooks.pages)
        m_hooks.pages = placeholderPage;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bodyWidget = new QWidget(this);
    m_body = new QHBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    outer->addWidget(bodyWidget, 1);

    m_divider = new QFrame(bodyWidget);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setObjectName(QStringLiteral("shellDivider"));
    m_divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::outline().name()));
    m_stack = new QStackedWidget(bodyWidget);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    m_body->addWidget(m_divider);
    m_body->addWidget(m_stack, 1);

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

    m_layout = layoutForWidth(width());
    rebuild();
}

QWidget* DesktopShell::currentPage() const
{
    return m_stack->currentWidget();
}

void DesktopShell::rebuild()
{
    const bool customers = m_hooks.customersEnabled && m_hooks.customersEnabled();
    m_destinations = m_session.employee() ? destinationsFor(*m_session.employee(), customers) : QList<Destination>();
    if (m_selected >= m_destinations.size())
        m_selected = 0;
    buildChrome();
    showSelectedPage();
    maybeShowUpdateNotice();
}

void DesktopShell::select(int index)
{
    if (index < 0 || index >= m_destinations.size())
        return;
    m_selected = index;
    closeDrawer();
    // The lists stay: a click on one of them is still being handled while we get here.
    markSelection();
    showSelectedPage();
}

void DesktopShell::markSelection()
{
    for (auto* list : findChildren<QListWidget*>()) {
        const QSignalBlocker blocker(list);
        for (int i = 0; i < list->count() && i < m_destinations.size(); ++i) {
            const QColor colour = i == m_selected ? AppTheme::primary() : AppTheme::muted();
            list->item(i)->setIcon(materialIcon(m_destinations[i].icon, colour));
        }
        list->setCurrentRow(m_selected);
    }
}

void DesktopShell::buildChrome()
{
    delete m_side;
    m_side = nullptr;
    delete m_topBar;
    m_topBar = nullptr;
    delete m_drawer;
    m_drawer = nullptr;
    delete m_shade;
    m_shade = nullptr;

    const bool empty = m_destinations.isEmpty();
    m_divider->setVisible(!empty && m_layout != Layout::TopBar);
    if (empty)
        return;
    if (m_layout == Layout::TopBar) {
        m_topBar = buildTopBar();
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_topBar);
        buildDrawer();
    } else {
        m_side = buildSidePanel(m_layout == Layout::Wide);
        m_body->insertWidget(0, m_side);
    }
}

QListWidget* DesktopShell::buildNavigation(bool withLabels, const QString& objectName)
{
    auto* list = new QListWidget;
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(24, 24));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::NoFocus);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: 0; }"
                                       "QListWidget::item { border-radius: 12px; padding: 4px 8px; color: %1; }"
                                       "QListWidget::item:selected { background: %2; color: %3; }"
                                       "QListWidget::item:hover:!selected { background: %4; }")
                            .arg(AppTheme::onSurface().name(), AppTheme::primaryContainer().name(),
                                 AppTheme::primary().name(), AppTheme::surfaceVariant().name()));
    for (int i = 0; i < m_destinations.size(); ++i) {
        const Destination& destination = m_destinations[i];
        const QColor colour = i == m_selected ? AppTheme::primary() : AppTheme::muted();
        auto* item = new QListWidgetItem(materialIcon(destination.icon, colour), withLabels ? destination.label : QString());
        item->setToolTip(destination.label);
        item->setData(Qt::UserRole, destination.key);
        item->setSizeHint(QSize(withLabels ? widePanel - 32 : railPanel - 24, 44));
        if (!withLabels)
            item->setTextAlignment(Qt::AlignCenter);
        list->addItem(item);
    }
    list->setCurrentRow(m_selected);
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { select(list->row(item)); });
    return list;
}

QWidget* DesktopShell::logoutButton(const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("logoutButton"));
    button->setIcon(materialIcon(QStringLiteral("logout"), AppTheme::muted()));
    button->setToolTip(tooltip);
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
    layout->setContentsMargins(12, 16, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(mark(wide, panel), 0, wide ? Qt::Alignment() : Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(buildNavigation(wide, QStringLiteral("navigation")), 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::outline().name()));
    layout->addWidget(line);

    const Employee& employee = *m_session.employee();
    if (!wide) {
        layout->addWidget(logoutButton(QStringLiteral("Выйти (%1)").arg(employee.name())), 0, Qt::AlignHCenter);
        return panel;
    }
    auto* row = new QHBoxLayout;
    auto* avatar = new QLabel;
    avatar->setPixmap(materialIcon(QStringLiteral("person"), AppTheme::primary(), 28).pixmap(28, 28));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("employeeName"));
    name->setText(name->fontMetrics().elidedText(employee.name(), Qt::ElideRight, widePanel - 110));
    name->setToolTip(employee.name());
    auto* role = new QLabel(employee.isAdmin() ? QStringLiteral("Администратор") : QStringLiteral("Кассир"));
    role->setObjectName(QStringLiteral("employeeRole"));
    role->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::muted().name()));
    texts->addWidget(name);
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
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#topBar { border-bottom: 1px solid %1; }").arg(AppTheme::outline().name()));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("drawerButton"));
    menu->setIcon(materialIcon(QStringLiteral("menu"), AppTheme::muted()));
    menu->setToolTip(QStringLiteral("Разделы"));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, this, &DesktopShell::openDrawer);
    layout->addWidget(menu);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("point_of_sale"), AppTheme::primary(), 24).pixmap(24, 24));
    layout->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Вилдо"));
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    layout->addStretch();
    layout->addWidget(logoutButton(QStringLiteral("Выйти")));
    return bar;
}

void DesktopShell::buildDrawer()
{
    m_shade = new Shade(this, [this] { closeDrawer(); });
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    m_drawer->setAttribute(Qt::WA_StyledBackground);
    m_drawer->setStyleSheet(QStringLiteral("#drawer { background: %1; border-right: 1px solid %2; }")
                                .arg(AppTheme::surface().name(), AppTheme::outline().name()));
    auto* layout = new QVBoxLayout(m_drawer);
    layout->setContentsMargins(16, 20, 12, 12);
    auto* name = new QLabel(m_session.employee()->name());
    name->setObjectName(QStringLiteral("drawerEmployee"));
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    layout->addWidget(buildNavigation(true, QStringLiteral("drawerNavigation")), 1);
    m_shade->hide();
    m_drawer->hide();
}

void DesktopShell::openDrawer()
{
    if (!m_drawer)
        return;
    placeDrawer();
    m_shade->show();
    m_shade->raise();
    m_drawer->show();
    m_drawer->raise();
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
    m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
}

void DesktopShell::showSelectedPage()
{
    if (m_destinations.isEmpty()) {
        m_stack->setCurrentWidget(m_noRights);
        return;
    }
    const Destination& destination = m_destinations[m_selected];
    QWidget* page = m_pages.value(destination.key);
    if (!page) {
        page = m_hooks.pages(destination, m_stack);
        page->setObjectName(QStringLiteral("page_") + destination.key);
        m_pages.insert(destination.key, page);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
}

void DesktopShell::maybeShowUpdateNotice()
{
    if (m_noticeShown || !m_session.employee() || !m_session.employee()->isAdmin() || !m_hooks.availableUpdate)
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
    const Layout wanted = layoutForWidth(event->size().width());
    if (wanted != m_layout) {
        m_layout = wanted;
        buildChrome();
    }
    placeDrawer();
}

} // namespace vildo
