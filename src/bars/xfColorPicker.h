#pragma once

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QtGlobal>

// Where a colour well asks the user for a colour: the desktop's colour
// dialog, opened on `colour`. True with the chosen colour in `colour` when
// the user accepted. Tests install one that answers without a dialog.
class xfColourChooser
{
public:
    virtual ~xfColourChooser() = default;
    virtual bool ChooseColour(QWidget* parent, quint32& colour);
};

// The installed chooser (never null: the desktop's colour dialog when none
// is installed); installing null restores it.
xfColourChooser& xfGetColourChooser();
void xfSetColourChooser(xfColourChooser* chooser);

// A colour well of the colour dialogs: a button showing its colour as a
// framed swatch, with the palette icon at its right. A click (mouse or
// keyboard) asks for a new colour.
class xfColorPicker : public QPushButton
{
    Q_OBJECT
public:
    explicit xfColorPicker(QWidget* parent = nullptr);

    // Takes the place of the control `controlId` of `parent`: the well
    // carries that id as its object name.
    void Attach(int controlId, QWidget* parent);

    quint32 GetColor() const { return m_colour; }
    void SetColor(quint32 colour);

    // Asks the chooser for a new colour, starting from the well's colour,
    // or from red when that is black or white (a swatch in either would
    // not show the choice well). An accepted choice becomes the colour.
    void OnChooseColour();

    QSize sizeHint() const override;

    // The palette icon (24 x 24), drawn once.
    static const QImage& PaletteIcon();

signals:
    void colourChanged(quint32 colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    quint32 m_colour = 0;
};
