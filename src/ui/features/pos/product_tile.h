#pragma once
// Screens layer: one product on the till's grid.

#include "domain/models/models.h"

#include <QAbstractButton>

namespace vildo {

// The product's name (bold, at most two lines), its price and its stock. A product without stock is
// drawn on a grey ground with its stock in the error colour and cannot be tapped.
class ProductTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 250;
    static constexpr int tileHeight = 112;

    explicit ProductTile(QWidget* parent = nullptr);

    const Product& product() const { return m_product; }
    void setProduct(const Product& product);
    bool inStock() const { return m_product.stock() > 0; }
    QString stockText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Product m_product;
};

} // namespace vildo
