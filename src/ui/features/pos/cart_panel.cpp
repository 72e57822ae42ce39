#include "ui/features/pos/cart_panel.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

QToolButton* stepButton(const QString& icon, const QString& objectName, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, AppTheme::primary(), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setFixedSize(32, 32);
    // Clicking one must not take the focus from the search field the scanner types into.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CartPanel::CartPanel(PosViewModel& pos, QWidget* parent) : QFrame(parent), m_pos(pos)
{
    setObjectName(QStringLiteral("cartPanel"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Чек"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    top->addWidget(title, 1);
    m_clear = textButton(QStringLiteral("Очистить"), QStringLiteral("cartClear"), this);
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_pos.clear(); });
    top->addWidget(m_clear);
    layout->addLayout(top);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines sit on the card itself rather than on the scroll area's own ground.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_lines = new QWidget(m_scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 4, 0);
    m_linesLayout->setSpacing(0);
    m_scroll->setWidget(m_lines);
    m_lines->setAutoFillBackground(false); // setWidget turned it on
    layout->addWidget(m_scroll, 1);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch();
    auto* icon = new QLabel(m_empty);
    icon->setPixmap(materialIcon(QStringLiteral("shopping_cart"), AppTheme::muted(), 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    auto* emptyText = new QLabel(QStringLiteral("Корзина пуста"), m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(emptyText, AppTheme::mutedTone);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    layout->addWidget(m_empty, 1);

    layout->addWidget(makeDivider(Qt::Horizontal, this));
    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("Итого"), this);
    AppTheme::setTextStyle(totalCaption, AppTheme::TextStyle::Heading);
    totalRow->addWidget(totalCaption, 1);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    AppTheme::setTextStyle(m_total, AppTheme::TextStyle::Title);
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);

    m_pay = filledButton(QStringLiteral("К оплате"), QStringLiteral("payments"), QStringLiteral("payButton"),
                         this);
    m_pay->setMinimumHeight(48);
    m_pay->setFocusPolicy(Qt::NoFocus);
    connect(m_pay, &QPushButton::clicked, this, &CartPanel::payRequested);
    layout->addWidget(m_pay);

    connect(&m_pos, &PosViewModel::changed, this, &CartPanel::refresh);
    refresh();
}

void CartPanel::setShiftOpen(bool open)
{
    m_shiftOpen = open;
    refresh();
}

void CartPanel::changeQuantity(qint64 productId, double quantity)
{
    try {
        m_pos.setQuantity(productId, quantity);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void CartPanel::refresh()
{
    const QList<CartItem>& cart = m_pos.cart();
    // The buttons being clicked may be among the old lines: they go once the click is over.
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < cart.size(); ++i) {
        const CartItem& item = cart[i];
        const qint64 id = item.product().id();
        const double quantity = item.quantity();
        auto* line = new QWidget(m_lines);
        line->setObjectName(QStringLiteral("cartLine"));
        line->setProperty("productId", id);
        auto* box = new QVBoxLayout(line);
        box->setContentsMargins(0, 8, 0, 8);
        box->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(item.product().name(), line);
        name->setObjectName(QStringLiteral("cartLineName"));
        name->setWordWrap(true);
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
        texts->addWidget(name);
        auto* price = new QLabel(moneyText(item.product().priceMoney()) + QStringLiteral(" × ") +
                                     quantities::text(quantity),
                                 line);
        AppTheme::setTextStyle(price, AppTheme::TextStyle::Label);
        AppTheme::setTone(price, AppTheme::mutedTone);
        texts->addWidget(price);
        row->addLayout(texts, 1);
        auto* minus =
            stepButton(QStringLiteral("remove"), QStringLiteral("cartMinus"), QStringLiteral("Меньше"), line);
        connect(minus, &QToolButton::clicked, this,
                [this, id, quantity] { changeQuantity(id, quantity - 1); });
        row->addWidget(minus);
        auto* count = new QLabel(quantities::text(quantity), line);
        count->setObjectName(QStringLiteral("cartQuantity"));
        QFont bold = AppTheme::font(AppTheme::TextStyle::Body);
        bold.setBold(true);
        count->setFont(bold);
        count->setMinimumWidth(28);
        count->setAlignment(Qt::AlignCenter);
        row->addWidget(count);
        auto* plus =
            stepButton(QStringLiteral("add"), QStringLiteral("cartPlus"), QStringLiteral("Больше"), line);
        connect(plus, &QToolButton::clicked, this,
                [this, id, quantity] { changeQuantity(id, quantity + 1); });
        row->addWidget(plus);
        box->addLayout(row);
        m_linesLayout->addWidget(line);
        if (i + 1 < cart.size())
            m_linesLayout->addWidget(makeDivider(Qt::Horizontal, m_lines));
    }
    m_linesLayout->addStretch();

    const bool empty = cart.isEmpty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_clear->setVisible(!empty);
    m_total->setText(moneyText(m_pos.totalMoney()));
    m_pay->setText(m_shiftOpen ? QStringLiteral("К оплате") : QStringLiteral("Смена закрыта"));
    m_pay->setEnabled(!empty && m_shiftOpen);
}

} // namespace vildo
