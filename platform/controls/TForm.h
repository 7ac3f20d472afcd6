#pragma once
// A top-level window described by its stored settings: controls at absolute positions, no
// layouts. Made in two phases like a data module.

#include "TComponent.h"

#include <QWidget>
#include <vector>

enum class TPosition { poDesigned, poDesktopCenter };
enum class TFormBorderStyle { bsSizeable, bsDialog };

class TForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Phase one: makes the controls in stored order with their settings (no data opened).
    virtual void readStoredForm() = 0;
    const std::vector<TComponent*>& components() const { return m_components; }

    // poDesktopCenter: centred on the whole virtual desktop when first shown, never left of or
    // above its top-left corner; later shows keep the place the window was left at.
    TPosition Position = TPosition::poDesigned;
    // Sets the fixed dialog frame (no resizing, no minimise or maximise) or the sizeable one.
    // A dialog frame keeps the size the form has when it is first shown.
    void setBorderStyle(TFormBorderStyle style);
    TFormBorderStyle borderStyle() const { return m_borderStyle; }
    // "Tahoma" at the given pixel height, or the platform's sans-serif where it is missing.
    void setFormFont(int pixelHeight);

signals:
    // The window accepted a close request (its close button, the system menu, Alt+F4, close()).
    void closed();

protected:
    // Registers a component in stored order; a control is owned by its Qt parent.
    template <class T>
    T* add(T* component, const QString& name)
    {
        component->setName(name);
        if constexpr (std::is_base_of_v<QObject, T>)
            component->setObjectName(name);
        m_components.push_back(component);
        return component;
    }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void centreOnDesktop();

    std::vector<TComponent*> m_components;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    bool m_positioned = false;
};
