#pragma once

#include <QTemporaryDir>

namespace zelmora::Bench {

// What every benchmark runs under, set up before the application object is made: the offscreen
// platform unless the environment names another, and settings stores, the home folder and the XDG
// folders in a temporary folder of their own that starts empty, so that the defaults are measured
// whatever the user set and nothing the benchmark does touches the user's files. The folder goes
// with the object, which first waits, as the program does at its end, for the jobs that the
// benchmark left on the program's pools: the last of them may delete a document, and Poppler's
// globals with it, which must not meet the process's own end. Main thread only.
class BenchEnvironment
{
public:
    BenchEnvironment();
    ~BenchEnvironment();

private:
    QTemporaryDir m_settingsDirectory;
};

} // namespace zelmora::Bench
