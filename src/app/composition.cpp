#include "app/composition.h"

#include "app/app.h"
#include "app/startup_failure.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "ui/core/app_theme.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace vildo {

namespace {

QString typeName(const std::exception& error)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(error).name());
    std::free(demangled);
    return name;
}

} // namespace

Composition::~Composition()
{
    // Screens first: they hold references to the state holders, which hold the repository.
    m_app.reset();
    m_failure.reset();
    m_session.reset();
    m_repository.reset();
    m_database.reset();
}

std::unique_ptr<Composition> Composition::build(const QString& dataFolder, DatabaseOptions options)
{
    std::unique_ptr<Composition> built(new Composition);
    try {
        built->m_database = DatabaseService::open(dataFolder, std::move(options));
        built->m_repository = std::make_unique<VildoRepository>(*built->m_database);
        // Printing, report delivery, the other state holders and the update check join here, in this order.
        built->m_session = std::make_unique<SessionViewModel>(*built->m_repository);
        built->m_session->initialize();

        VildoRepository* repository = built->m_repository.get();
        DesktopShell::Hooks hooks;
        hooks.customersEnabled = [repository] {
            return repository->getSettings().value(QStringLiteral("customers_enabled")) == QLatin1String("1");
        };
        // Before the first widget: fonts taken from a widget's font are fixed when it is built. A database
        // that cannot be opened fails before this, so its failure screen keeps the toolkit's own look.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            AppTheme::apply(*app);
        built->m_app = std::make_unique<VildoApp>(*built->m_session, hooks);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        // Support staff read this line when the window cannot tell them enough.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        built->m_app.reset();
        built->m_session.reset();
        built->m_repository.reset();
        built->m_database.reset();
        QString details = QStringLiteral("%1: %2").arg(typeName(error), text);
        if (const auto* refused = dynamic_cast<const DatabaseRefused*>(&error))
            details += QStringLiteral("\nОшибка базы данных: ") + refused->technical();
        details += QStringLiteral("\nПапка данных: ") + QDir::toNativeSeparators(dataFolder);
        built->m_failure = std::make_unique<StartupFailure>(text, details);
        built->m_failure->setWindowTitle(QStringLiteral("Вилдо"));
        built->m_failure->resize(720, 420);
    }
    return built;
}

QWidget* Composition::window() const
{
    if (m_app)
        return m_app.get();
    return m_failure.get();
}

} // namespace vildo
