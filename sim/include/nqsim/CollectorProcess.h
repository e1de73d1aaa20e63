#pragma once
// "nqsim collector" in a process of its own, for benchmarks that must keep the simulator's CPU
// time apart from the host's, and for the program's own test. The constructor starts the
// program, waits for its port line and "ready", and throws std::runtime_error when either does
// not come; the destructor kills a program still running.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "nq/fd.h"

namespace nqsim {

class CollectorProcess {
  public:
    // program: the nqsim executable; options: what follows "collector" on its command line.
    CollectorProcess(const std::string& program, const std::vector<std::string>& options,
                     std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
    ~CollectorProcess();
    CollectorProcess(const CollectorProcess&) = delete;
    CollectorProcess& operator=(const CollectorProcess&) = delete;

    int comNumber() const { return comNumber_; }
    const std::string& serialText() const { return serial_; }
    const std::string& devicePath() const { return path_; }
    // Asks the program to stop (SIGTERM) and waits: its wait status.
    int stop();

  private:
    void end();  // kills a program still running and closes its output
    std::string line(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    nq::UniqueFd out_;
    std::string buffer_;
    int comNumber_ = 0;
    std::string serial_;
    std::string path_;
};

}  // namespace nqsim
