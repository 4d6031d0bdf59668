/*
 * Makes one temporary root with a subfolder for each XDG variable and points the variables there
 * while static objects are being initialized. The single instance is a function-local static, so a
 * call to privateConfigHome from another file's static initializer creates it first and still gets
 * a valid path.
 */
#include "support/privatefolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace testkit {

namespace {

struct Folder {
    const char *variable;
    const char *name;
};
constexpr Folder kFolders[] = {
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
};

class PrivateFolders
{
public:
    PrivateFolders()
        : root(QDir::tempPath() + QStringLiteral("/korvan-test-XXXXXX"))
    {
        // Going on without the folders would leave the variables pointing at the user's own
        // settings, so the program ends here.
        if (!root.isValid()) {
            std::fprintf(stderr, "cannot create the test's own folders: %s\n", qPrintable(root.errorString()));
            std::exit(EXIT_FAILURE);
        }
        // Set before any settings store or standard path is looked up.
        for (const auto &[variable, name] : kFolders) {
            const QString folder = root.filePath(QLatin1String(name));
            if (!QDir().mkpath(folder)) {
                std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
                std::exit(EXIT_FAILURE);
            }
            qputenv(variable, QFile::encodeName(folder));
        }
    }

    // The name must stay the same as the XDG_CONFIG_HOME entry in kFolders.
    QString configHome() const { return root.filePath(QStringLiteral("config")); }

private:
    QTemporaryDir root;
};

const PrivateFolders &folders()
{
    static const PrivateFolders instance;
    return instance;
}

// Made while the program starts, before main() and anything it calls.
const PrivateFolders &madeAtStart = folders();

}

QString privateConfigHome()
{
    return folders().configHome();
}

}
