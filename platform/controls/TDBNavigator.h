#pragma once
// A data navigator: a row of buttons that move through, add, delete and post the rows of the
// dataset of a data source. The buttons take no focus, so a click leaves the focus where it was.
// An error of a button's action is shown through ErrorDisplay and OnClick is then not raised.

#include "TComponent.h"
#include "TSet.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QToolButton;
class TDataSource;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost };
using TButtonSet = TSet<TNavigateBtn>;

class TDBNavigator : public QWidget, public TComponent {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 7;
    static const TButtonSet AllButtons;

    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    // The data source is not owned; it may be set at any time, also after the navigator is shown.
    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    TButtonSet visibleButtons() const { return m_visible; }
    void setVisibleButtons(TButtonSet buttons);

    // The Delete button asks "Delete record?" first.
    bool ConfirmDelete = true;
    // Raised after a button's own action, unless that action failed.
    std::function<void(TDBNavigator* sender, TNavigateBtn button)> OnClick;

    QToolButton* button(TNavigateBtn button) const
    {
        return m_buttons[static_cast<size_t>(button)];
    }
    // Does what a click on the button does.
    void click(TNavigateBtn button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Link;

    void updateButtons();
    void layoutButtons();
    void act(TNavigateBtn button);

    std::unique_ptr<Link> m_link;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    TButtonSet m_visible = AllButtons;
};
