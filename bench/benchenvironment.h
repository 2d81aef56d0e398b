#pragma once

#include <QTemporaryDir>

namespace zelmora::Bench {

// What every benchmark runs under, set up before the application object is made: the offscreen
// platform unless the environment names another, and settings stores, the home folder and the XDG
// folders in a temporary folder of their own that starts empty, so that the defaults are measured
// whatever the user set and nothing the benchmark does touches the user's files. The folder goes
// with the object. Main thread only.
class BenchEnvironment
{
public:
    BenchEnvironment();

private:
    QTemporaryDir m_settingsDirectory;
};

} // namespace zelmora::Bench
