#pragma once
// The application object: title, error display, making the forms and the data module in two
// phases with binding by name, the event loop, the fatal box and the end.

#include "Exception.h"
#include "TComponent.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class TForm;
class TDataModule;

class TApplication {
public:
    // Takes the process arguments for the Qt application it makes.
    TApplication(int& argc, char** argv);
    // Destroys the made objects in reverse order of their making.
    ~TApplication();

    static QString titleFromExecutable(const QString& path);

    void Initialize();
    bool MainFormOnTaskBar = false;
    QString Title() const;
    TForm* MainForm() const { return m_mainForm; }

    // Makes an object: `variable` is set as soon as it is allocated, the stored form is read,
    // pending references by name are completed, then each component is loaded in stored order
    // (a loading error goes to the error display and loading goes on). If making fails the
    // variable is emptied and the error is rethrown (fatal at start-up).
    template <class T>
    void CreateForm(T*& variable);

    // Shows the main form and runs the event loop until it is closed; returns the exit code.
    int Run();

    // A reference "Object.Component" completed when that object has been made.
    void bindByName(const QString& reference, std::function<void(TComponent*)> bind);

    // The fatal box for an error that escaped a start-up step; returns the exit code, 1.
    int fatal(const std::exception& error);

private:
    void adopt(TComponent* object, const QString& objectName);
    void resolvePending();
    void loadComponents(const std::vector<TComponent*>& components);

    std::unique_ptr<QApplication> m_qt;
    TForm* m_mainForm = nullptr;
    struct Made;
    std::vector<std::unique_ptr<Made>> m_made;
    struct Pending {
        QString objectName;
        QString componentName;
        std::function<void(TComponent*)> bind;
    };
    std::vector<Pending> m_pending;
};

extern TApplication* Application;
