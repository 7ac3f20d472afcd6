#pragma once
// Small forms and a data module that write every step of their making, loading and destruction
// to one shared log, in the roles the program gives its own: a main window, a data module the
// windows name by reference, and a window made after both.

#include "TDataModule.h"
#include "TForm.h"

#include <QLineEdit>
#include <QStringList>
#include <vector>

QStringList& probeLog();

// A component whose loaded() logs and then fails as planned.
struct ProbePlan {
    enum class Failure { None, Exception, Abort, StdException };
    ProbePlan(QString name, Failure failure = Failure::None, QString message = {})
        : name(std::move(name)), failure(failure), message(std::move(message))
    {}
    QString name;
    Failure failure;
    QString message;
};

class ProbeComponent : public TComponent {
public:
    ProbeComponent(QString owner, ProbePlan plan);
    void loaded() override;

private:
    QString m_owner;
    ProbePlan m_plan;
};

// A control of a probe form: a widget that logs being loaded and remembers what it is bound to.
class ProbeControl : public QLineEdit, public TComponent {
public:
    ProbeControl(QWidget* parent, QString owner);
    void loaded() override;
    TComponent* boundTo = nullptr;

private:
    QString m_owner;
};

// Makes its controls; each names the components given in `references` ("Object.Component").
class TProbeForm : public TForm {
public:
    ~TProbeForm() override;
    void readStoredForm() override;
    static inline QStringList references;
    static inline bool failRead = false;
    ProbeControl* control = nullptr;
};

class TProbeModule : public TDataModule {
public:
    ~TProbeModule() override;
    void readStoredForm() override;
    void loaded() override;
    // The components the next module is made with, in stored order.
    static inline std::vector<ProbePlan> plan;
    static inline bool failRead = false;
};

// A second form class, so the main program's three roles are three classes as in the program.
class TProbeOwned : public TProbeForm {};

extern TProbeForm* ProbeMain;
extern TProbeModule* ProbeModule;
extern TProbeOwned* ProbeOwned;
