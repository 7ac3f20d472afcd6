#pragma once
// The application object: title, error display, making the forms and the data module in two
// phases with binding by name, the event loop, the fatal box and the end.
// Everything here runs on the GUI thread.

#include "Exception.h"
#include "TComponent.h"
#include "TDataModule.h"
#include "TForm.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TQtApplication;

class TApplication {
public:
    // Makes the Qt application from the process arguments unless one exists already (a test
    // program keeps one for several application objects). Sets the error display's title from
    // the executable's name, makes the error display the sink of data code's errors and loads
    // the icon "MAINICON" from the Qt resources where the executable carries it. `Application`
    // points at this object while it lives.
    TApplication(int& argc, char** argv);
    // Destroys the made objects in reverse order of their making.
    ~TApplication();

    // The executable's file name without folder, cut at its first period, every character after
    // the first in lower case: "/opt/TARVELO" -> "Tarvelo", "ABC.DEF.EXE" -> "Abc".
    static QString titleFromExecutable(const QString& path);

    // Ties the windows to the desktop: their window class is the title, whatever name the program
    // was started by, and they belong to the desktop entry DesktopEntry (its file name without
    // ".desktop"; the title in lower case when it is empty). Set DesktopEntry before.
    void Initialize();
    QString DesktopEntry;
    // Forms made after the main form become its own windows: no taskbar entry of their own,
    // always in front of it.
    bool MainFormOnTaskBar = false;
    QString Title() const;
    TForm* MainForm() const { return m_mainForm; }

    // Makes a form or a data module, owned by this object, registered under `objectName` (the
    // name references use: "DataModule2" in "DataModule2.Tarvelo_DS"), so the main program
    // reads Application->CreateForm(Form1, "Form1"). In this order:
    //  1. `variable` is set as soon as the object is allocated;
    //  2. its stored form is read (readStoredForm());
    //  3. pending references by name to this object are completed;
    //  4. the object's own loaded(), then each component's in stored order: an Exception is shown
    //     by the error display and loading goes on;
    //  5. the first form made (never a data module) becomes the main form.
    // If making fails otherwise, the object is destroyed, `variable` is set back to nullptr, the
    // references by name it left pending are dropped and the error is rethrown.
    template <class T>
    void CreateForm(T*& variable, const QString& objectName);

    // Shows the main form and runs the event loop until the main form is closed; returns the
    // exit code (0). Without a main form it returns 0 at once.
    // Test seam: TARVELO_TEST_AUTOCLOSE_MS=N closes the main form N ms after the loop starts
    // (message boxes close themselves likewise, see Dialogs.cpp). Unset, nothing changes.
    int Run();

    // A reference "Object.Component": `bind` is called at once if that object has been made and
    // has that component, else when that object's stored form has been read. A reference to an
    // object never made stays pending and is never called.
    void bindByName(const QString& reference, std::function<void(TComponent*)> bind);

    // The "Application Error" box for an error that escaped a start-up step; returns the exit
    // code, 1.
    int fatal(const std::exception& error);

private:
    struct Made {
        QString name;
        std::unique_ptr<TComponent> object;
        const std::vector<TComponent*>* components;
        bool storedFormRead = false;
    };
    struct Pending {
        QString objectName;
        QString componentName;
        std::function<void(TComponent*)> bind;
        std::size_t maker; // index of the object being made when the reference was given
    };

    void beginMaking(std::unique_ptr<TComponent> object, const QString& objectName,
                     const std::vector<TComponent*>& components);
    void placeForm(TForm* form);
    void storedFormRead();
    void loadComponents(TComponent& object, const std::vector<TComponent*>& components);
    void formMade(TForm* form);
    void abandonMaking();
    TComponent* findComponent(const QString& objectName, const QString& componentName) const;

    std::unique_ptr<TQtApplication> m_qt;
    TForm* m_mainForm = nullptr;
    std::vector<Made> m_made;
    std::vector<Pending> m_pending;
};

extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T*& variable, const QString& objectName)
{
    constexpr bool isForm = std::is_base_of_v<TForm, T>;
    static_assert(isForm || std::is_base_of_v<TDataModule, T>,
                  "CreateForm makes forms and data modules");
    auto owned = std::make_unique<T>();
    T* object = owned.get();
    beginMaking(std::move(owned), objectName, object->components());
    variable = object;
    try {
        if constexpr (isForm)
            placeForm(object);
        object->readStoredForm();
        storedFormRead();
        loadComponents(*object, object->components());
        if constexpr (isForm)
            formMade(object);
    } catch (...) {
        variable = nullptr;
        abandonMaking();
        throw;
    }
}
