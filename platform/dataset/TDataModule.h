#pragma once
// A non-visual container of components, made from its stored settings in two phases.

#include "TComponent.h"

#include <functional>
#include <memory>
#include <vector>

class TDataModule : public TComponent {
public:
    TDataModule() = default;
    // Closes every dataset without posting, then destroys the components in reverse order.
    ~TDataModule() override;

    // Phase one: makes the components in stored order with their settings (no opening).
    virtual void readStoredForm() = 0;
    const std::vector<TComponent*>& components() const { return m_order; }
    TComponent* findComponent(const QString& name) const;

protected:
    // Takes ownership; the component joins the stored order.
    template <class T>
    T* add(std::unique_ptr<T> component, const QString& name)
    {
        T* raw = component.get();
        raw->setName(name);
        m_order.push_back(raw);
        m_owned.push_back(std::move(component));
        return raw;
    }

private:
    std::vector<TComponent*> m_order;
    std::vector<std::unique_ptr<TComponent>> m_owned;
};
