#pragma once
// Screens layer: the title, subtitle and actions at the top of every page.

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace vildo {

class FlowLayout;

// The top of a page: a large bold title, a muted subtitle below it (hidden when empty) and the
// page's action controls at the right. On a page too narrow for both, the actions move to a row of
// their own under the title and wrap there as needed.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    explicit PageHeader(const QString& title, const QString& subtitle = {},
                        const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Whether the actions sit under the title rather than beside it.
    bool actionsBelow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeActions(int width);

    QLabel* m_title;
    QLabel* m_subtitle;
    QBoxLayout* m_row = nullptr;
    QWidget* m_actions = nullptr;
    FlowLayout* m_flow = nullptr;
};

} // namespace vildo
