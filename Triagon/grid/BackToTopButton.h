#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QRect>

// The small floating "Top" button in the grid's bottom trailing corner that
// scrolls back to the top. It stays there at every scroll position, except
// that it never lies over a card's controls: it moves aside, straight up or
// down, while they pass under the corner (or, beside cards too small to
// leave it a place, the grid keeps a strip of its own for it).
class BackToTopButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BackToTopButton(QWidget *parent = nullptr);

    void setAccent(const QColor &accent);
    bool isHovered() const { return m_isHovered; }
    QSize sizeHint() const override;

    // Where the button goes: `corner`, or, when that lies over one of
    // `keepClear` (the places of the cards' controls), the place nearest to
    // it straight above or below, inside `area`, that lies over none of them
    // (`corner` when there is no such place).
    static QRect placeAside(const QRect &corner, const QList<QRect> &keepClear, const QRect &area);
    // The room kept between the button and the controls it moves away from.
    static constexpr int clearance = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_accent;
    bool m_isHovered = false;
};
