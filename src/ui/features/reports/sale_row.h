#pragma once
// Screens layer: one sale of the sales history.

#include "domain/models/models.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace vildo {

// "Чек №12 · 1 234,00 ₽" over its time and payment; a button that prints its goods receipt again and,
// for an active sale and whoever may take goods back, one that returns it.
class SaleRow : public QWidget
{
    Q_OBJECT

public:
    SaleRow(const Sale& sale, bool showProfit, bool canReturn, QWidget* parent = nullptr);

    qint64 saleId() const { return m_saleId; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QToolButton* printButton() const { return m_print; }
    // Absent for a returned sale or without the right.
    QToolButton* returnButton() const { return m_return; }

signals:
    void printRequested(qint64 saleId);
    void returnRequested(qint64 saleId);

private:
    qint64 m_saleId;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_print;
    QToolButton* m_return = nullptr;
};

} // namespace vildo
