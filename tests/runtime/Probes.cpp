/*
 * Records what happens to the probe forms, module and components as lines in one shared log, so
 * that a test can compare the order of steps. Reading a stored form logs first, then makes its
 * children, then throws if failRead is set, so a failed read leaves the children already made. The
 * static settings in the header steer the next object read and must be set before it is created.
 */
#include "Probes.h"

#include "Exception.h"
#include "TApplication.h"

#include <stdexcept>

TProbeForm* ProbeMain = nullptr;
TProbeModule* ProbeModule = nullptr;
TProbeOwned* ProbeOwned = nullptr;

// Returned by reference to one function-local list, so callers append to it and clear it in place.
QStringList& probeLog()
{
    static QStringList log;
    return log;
}

ProbeComponent::ProbeComponent(QString owner, ProbePlan plan)
    : m_owner(std::move(owner)), m_plan(std::move(plan))
{}

void ProbeComponent::loaded()
{
    probeLog() << QStringLiteral("loaded %1.%2").arg(m_owner, name());
    // The log line is already written here, so a component that fails still shows that its loading
    // was begun.
    switch (m_plan.failure) {
    case ProbePlan::Failure::None:
        return;
    case ProbePlan::Failure::Exception:
        throw EDatabaseError(m_plan.message);
    case ProbePlan::Failure::Abort:
        throw EAbort();
    case ProbePlan::Failure::StdException:
        throw std::runtime_error(m_plan.message.toStdString());
    }
}

ProbeControl::ProbeControl(QWidget* parent, QString owner)
    : QLineEdit(parent), m_owner(std::move(owner))
{}

void ProbeControl::loaded()
{
    probeLog() << QStringLiteral("loaded %1.%2").arg(m_owner, name());
}

TProbeForm::~TProbeForm()
{
    probeLog() << QStringLiteral("destroy %1").arg(name());
}

void TProbeForm::readStoredForm()
{
    // Only the application object can have set a variable to an object this new.
    const bool variableSet = this == ProbeMain || this == ProbeOwned;
    probeLog() << QStringLiteral("read %1%2").arg(name(), variableSet ? "" : " (variable not set)");
    resize(200, 100);
    control = add(new ProbeControl(this, name()), QStringLiteral("Control"));
    // The callback holds its own copy of the reference, so it does not depend on the list staying
    // unchanged. The bind line is logged when the callback runs, not when it is registered.
    for (const QString& reference : references) {
        Application->bindByName(reference, [this, reference](TComponent* target) {
            control->boundTo = target;
            probeLog() << QStringLiteral("bind %1.Control to %2").arg(name(), reference);
        });
    }
    if (failRead)
        throw EDatabaseError(QStringLiteral("Stored form unreadable"));
}

TProbeModule::~TProbeModule()
{
    probeLog() << QStringLiteral("destroy %1").arg(name());
}

void TProbeModule::readStoredForm()
{
    const bool variableSet = this == ProbeModule;
    probeLog() << QStringLiteral("read %1%2").arg(name(), variableSet ? "" : " (variable not set)");
    for (const ProbePlan& component : plan)
        add(std::make_unique<ProbeComponent>(name(), component), component.name);
    if (failRead)
        throw EDatabaseError(QStringLiteral("Stored form unreadable"));
}

void TProbeModule::loaded()
{
    probeLog() << QStringLiteral("loaded %1").arg(name());
}
