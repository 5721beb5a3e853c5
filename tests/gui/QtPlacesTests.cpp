// The shared code finds the configuration folder and the program where Qt did before
// them: the same files are written as before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "tests/gui/QtTestApplication.h"

namespace {

TEST(QtPlaces, TheConfigurationFolderIsQtsGenericConfigLocation) {
    EnsureApplication();
    QTemporaryDir home;
    // Asserted before the environment is touched, since a failed assertion leaves the test at once
    // and would skip the restoring at the end.
    ASSERT_TRUE(home.isValid());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    // A trailing slash and an empty home are where joining paths by hand could differ from Qt.
    // With the three configuration values this makes nine combinations.
    const QByteArray homes[] = {oldHome, home.path().toUtf8() + "/", QByteArray()};
    for (const QByteArray& config : {home.path().toUtf8(), QByteArray(), QByteArray("relative")}) {
        for (const QByteArray& homeFolder : homes) {
            qputenv("XDG_CONFIG_HOME", config);
            qputenv("HOME", homeFolder);
            // An expectation and not an assertion, so a mismatch still lets the loop finish and
            // the variables be put back.
            EXPECT_EQ(
                ConfigurationFolder(),
                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/wintrelor")
                << config.toStdString() << " " << homeFolder.toStdString();
        }
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("HOME", oldHome);
}

TEST(QtPlaces, TheProgramIsQtsApplicationFile) {
    // applicationFilePath needs an application object to exist.
    EnsureApplication();
    EXPECT_EQ(ProgramFile(), QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace
