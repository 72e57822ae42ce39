#pragma once
// Screens layer: the till.

#include "data/repositories/vildo_repository.h"

#include <QList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace vildo {

class CartPanel;
class CustomerPanel;
class KeyButton;
class PageHeader;
class PosViewModel;
class ProductTile;
class ReceiptService;
class SessionViewModel;

// «Касса»: the search field that also takes scans, the product tiles and the cart. Built for a queue
// and a scanner: whatever is typed on the page lands in the search field, Enter there goes straight to
// the barcode lookup (only a code no product has is searched as text; a text left after Enter stays
// selected for the next scan to replace), typing is searched only once it pauses, and a sale reads back
// only the sold products. F2 search, F9 pay, F4 open or close the shift, F6 the cash dialog, F7 the customer,
// F8 a return. A customer's card scanned into the search chooses him.
class PosView : public QWidget
{
    Q_OBJECT

public:
    struct Hooks
    {
        ReceiptService* receipts = nullptr;
        // The pause after the last key before the typed text is searched.
        int searchDelayMs = 250;
    };

    static constexpr int tileLimit = 200;
    static constexpr int twoPanesFrom = 920;
    static constexpr int wideCartFrom = 1100;
    static constexpr int wideCart = 410;
    static constexpr int narrowCart = 350;

    PosView(SessionViewModel& session, PosViewModel& pos, Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    CartPanel* cartPanel() const { return m_cart; }
    CustomerPanel* customerPanel() const { return m_customerPanel; }
    bool twoPanes() const { return m_twoPanes; }
    // The tiles showing now, in their order.
    QList<ProductTile*> visibleTiles() const;

    void focusSearch();
    void pay();
    void toggleShift();
    void openCashDialog();
    // «Возврат», for whoever holds "returns".
    void openReturnDialog();
    // On this sale when one is given (a receipt's code scanned into the search); whoever may not return is
    // told so.
    void openReturnDialogFor(std::optional<qint64> saleId);
    void openCloseShiftDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildShortcuts();
    void editLineQuantity();
    void refreshPending();
    void refreshHeader();
    void applyWidth(int width);
    void searchTyped(const QString& text);
    void runSearch();
    void enterPressed();
    void addProduct(const Product& product);
    void showAll();
    void showPage(const ProductPage& page);
    void placeTiles();
    void stockRead(const QList<Product>& products);
    bool redirectToSearch(QWidget* receiver, QEvent* event);

    SessionViewModel& m_session;
    PosViewModel& m_pos;
    Hooks m_hooks;
    bool m_twoPanes = true;
    bool m_shownBefore = false;
    int m_columns = 0;
    std::optional<ProductPage> m_allProducts;
    ProductPage m_shown;

    PageHeader* m_header = nullptr;
    KeyButton* m_cashButton = nullptr;
    KeyButton* m_returnButton = nullptr;
    KeyButton* m_shiftButton = nullptr;
    QBoxLayout* m_body = nullptr;
    QWidget* m_productPane = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<ProductTile*> m_tiles;
    QLabel* m_nothing = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_more = nullptr;
    CartPanel* m_cart = nullptr;
    CustomerPanel* m_customerPanel = nullptr;
};

} // namespace vildo
