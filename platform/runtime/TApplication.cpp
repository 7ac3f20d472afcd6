/*
 * Runs the program's life from start-up to exit: the constructor prepares Qt and the error
 * handling, CreateForm() makes each object, and Run() loops until the main form closes. While
 * making, beginMaking() enters the object in m_made, storedFormRead() opens it to lookups by name
 * and completes waiting references, loadComponents() finishes it and formMade() may choose it as
 * main form; abandonMaking() undoes the entry on failure. References that cannot be resolved yet
 * wait in m_pending. Several steps act on the last entry of m_made, so their order matters.
 */
#include "TApplication.h"

#include "ConflictBox.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "ErrorDisplaySink.h"
#include "TQtApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>

TApplication* Application = nullptr;

namespace {

QString fileNameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString executableName()
{
    return fileNameOnly(QCoreApplication::applicationFilePath());
}

QString demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. On failure the
    // raw name is used instead.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 ? readable.get() : name);
}

// Where an error was raised: the kind's name, the module's file name and the address relative to
// that module. A std::exception carries no address: the executable at 0.
struct RaiseSite {
    QString kind;
    QString module;
    quintptr offset = 0;
};

RaiseSite raiseSite(const std::exception& error)
{
    RaiseSite site;
    const auto* exception = dynamic_cast<const Exception*>(&error);
    if (!exception) {
        site.kind = demangled(typeid(error).name());
        site.module = executableName();
        return site;
    }
    site.kind = exception->className();
    Dl_info info{};
    // dladdr finds the module loaded around the address. Subtracting its base makes the offset
    // independent of where it was loaded: base 0x7F0000000000 and address 0x7F0000012AB4 give
    // 0x12AB4. Without a module the absolute address is kept.
    if (dladdr(exception->raiseAddress(), &info) != 0 && info.dli_fname && *info.dli_fname) {
        site.module = fileNameOnly(QString::fromLocal8Bit(info.dli_fname));
        site.offset = reinterpret_cast<quintptr>(exception->raiseAddress())
                      - reinterpret_cast<quintptr>(info.dli_fbase);
    } else {
        site.module = executableName();
        site.offset = reinterpret_cast<quintptr>(exception->raiseAddress());
    }
    return site;
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
{
    // m_qt stays empty when a Qt application already exists, so this object destroys only one it
    // made itself.
    if (!QCoreApplication::instance())
        m_qt = std::make_unique<TQtApplication>(argc, argv);
    Application = this;
    ErrorDisplay::setTitle(titleFromExecutable(QCoreApplication::applicationFilePath()));
    installErrorDisplaySink();
    installConflictBox();
    // Only closing the main form ends the program, whatever other windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString icon = QStringLiteral(":/MAINICON");
    if (QFile::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
}

TApplication::~TApplication()
{
    // A later form may be a Qt child of the main form. Destroying the main form first would delete
    // that child too, and m_made would then delete it again. All this happens before m_qt goes,
    // since widgets need the Qt application alive.
    while (!m_made.empty())
        m_made.pop_back();
    m_pending.clear();
    if (Application == this)
        Application = nullptr;
}

QString TApplication::titleFromExecutable(const QString& path)
{
    const QString name = fileNameOnly(path).section(QLatin1Char('.'), 0, 0);
    // A name that begins with a period, such as ".run", has an empty first section, and front()
    // must not be called on an empty string.
    if (name.isEmpty())
        return name;
    return name.front() + name.mid(1).toLower();
}

void TApplication::Initialize()
{
    QCoreApplication::setApplicationName(Title());
    QGuiApplication::setDesktopFileName(DesktopEntry.isEmpty() ? Title().toLower() : DesktopEntry);
}

QString TApplication::Title() const
{
    return ErrorDisplay::title();
}

int TApplication::Run()
{
    if (!m_mainForm)
        return 0;
    m_mainForm->show();
    // An unset or non-numeric variable reads as 0 and starts no timer.
    if (const int ms = qEnvironmentVariableIntValue("TARVELO_TEST_AUTOCLOSE_MS"); ms > 0)
        QTimer::singleShot(ms, m_mainForm, &QWidget::close);
    return QApplication::exec();
}

void TApplication::bindByName(const QString& reference, std::function<void(TComponent*)> bind)
{
    const QString objectName = reference.section(QLatin1Char('.'), 0, 0);
    const QString componentName = reference.section(QLatin1Char('.'), 1);
    if (TComponent* target = findComponent(objectName, componentName)) {
        bind(target);
        return;
    }
    // The reference is charged to the newest entry of m_made, so that abandonMaking() can find it.
    // This needs at least one entry: an unresolved reference may be given only once making has
    // begun.
    m_pending.push_back({objectName, componentName, std::move(bind), m_made.size() - 1});
}

int TApplication::fatal(const std::exception& error)
{
    const RaiseSite site = raiseSite(error);
    const auto* exception = dynamic_cast<const Exception*>(&error);
    const QString message = exception ? exception->message() : QString::fromUtf8(error.what());
    // The offset is padded to at least eight digits: 0x12AB4 is shown as "00012AB4", and a longer
    // one is not cut. The message is appended afterwards, so percent signs in it are not taken for
    // placeholders.
    QString text = QStringLiteral("Exception %1 in module %2 at %3.\n")
                       .arg(site.kind, site.module,
                            QString::number(site.offset, 16).toUpper().rightJustified(8, u'0'));
    text += message;
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    text += QLatin1Char('\n');
    Dialogs::current().fatal(QStringLiteral("Application Error"), text);
    return 1;
}

void TApplication::beginMaking(std::unique_ptr<TComponent> object, const QString& objectName,
                               const std::vector<TComponent*>& components)
{
    object->setName(objectName);
    // Only the address of the component list is kept, so the list must live as long as the object.
    // The entry starts with storedFormRead false, which hides it from findComponent() until its
    // components have been read.
    m_made.push_back({objectName, std::move(object), &components});
}

void TApplication::placeForm(TForm* form)
{
    form->setObjectName(m_made.back().name);
    // Qt::Window must be passed along with the parent; otherwise the form would be embedded in the
    // main form instead of being a window of its own.
    if (MainFormOnTaskBar && m_mainForm)
        form->setParent(m_mainForm, form->windowFlags() | Qt::Window);
}

void TApplication::storedFormRead()
{
    m_made.back().storedFormRead = true;
    // A bind may give references of its own: collect what resolves first, then bind.
    std::vector<std::pair<std::function<void(TComponent*)>, TComponent*>> ready;
    // A bind that calls bindByName() may append to m_pending, which would invalidate a loop still
    // running over it. The unresolved references therefore move to a new list, in their old order,
    // before the first bind is called.
    std::vector<Pending> waiting;
    for (Pending& pending : m_pending) {
        if (TComponent* target = findComponent(pending.objectName, pending.componentName))
            ready.emplace_back(std::move(pending.bind), target);
        else
            waiting.push_back(std::move(pending));
    }
    m_pending = std::move(waiting);
    for (auto& [bind, target] : ready)
        bind(target);
}

void TApplication::loadComponents(TComponent& object, const std::vector<TComponent*>& components)
{
    const auto load = [](TComponent* component) {
        try {
            component->loaded();
        } catch (const Exception& error) {
            ErrorDisplay::show(error);
        }
    };
    load(&object);
    // The size is read again at each turn, so a component that a loaded() call appends is loaded
    // as well, and growth of the vector does no harm to the loop.
    for (std::size_t i = 0; i < components.size(); ++i)
        load(components[i]);
}

void TApplication::formMade(TForm* form)
{
    if (m_mainForm)
        return;
    // Set as the last step of making, so a form whose making failed does not become the main form.
    m_mainForm = form;
    QObject::connect(form, &TForm::closed, form, [] { QCoreApplication::exit(0); });
}

void TApplication::abandonMaking()
{
    const std::size_t maker = m_made.size() - 1;
    // These references go with their maker: left behind, a bind could run after the object is
    // destroyed, and the index would be taken by the next object made.
    std::erase_if(m_pending, [maker](const Pending& pending) { return pending.maker == maker; });
    m_made.pop_back();
}

TComponent* TApplication::findComponent(const QString& objectName,
                                        const QString& componentName) const
{
    for (const Made& made : m_made) {
        // Objects are searched in order of making. If two share a name, the first that has the
        // component wins.
        if (!made.storedFormRead || made.name != objectName)
            continue;
        for (TComponent* component : *made.components) {
            if (component->name() == componentName)
                return component;
        }
    }
    return nullptr;
}
