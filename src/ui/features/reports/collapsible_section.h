#pragma once
// Screens layer: a titled block whose body opens and closes with a click on its title.

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace vildo {

class CollapsibleSection : public QWidget
{
    Q_OBJECT

public:
    CollapsibleSection(const QString& title, const QString& subtitle, bool bold, bool open,
                       QWidget* parent = nullptr);

    // What the section holds; put its rows here.
    QVBoxLayout* body() const { return m_bodyLayout; }
    QToolButton* toggleButton() const { return m_toggle; }
    bool isOpen() const;
    void setOpen(bool open);

private:
    QToolButton* m_toggle;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_open = false;
};

} // namespace vildo
