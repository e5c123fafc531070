// zenta-fake-platforms: the outside services on loopback for the demo and end-to-end tests.
//   zenta-fake-platforms [--host ADDRESS] [--port N] [--script FILE]
// Prints the port it listens on (one line on standard output) and serves until SIGINT or
// SIGTERM.

#include "tools/fake-platforms/fake_platforms.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: zenta-fake-platforms [--host ADDRESS] [--port N] [--script FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string host = "127.0.0.1";
    int port = 0;
    std::string scriptFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size())
            return usage();
        const std::string& value = args[++i];
        if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            try {
                std::size_t used = 0;
                port = std::stoi(value, &used);
                if (used != value.size() || port < 0 || port > 65535)
                    return usage();
            } catch (const std::exception&) {
                return usage();
            }
        } else if (option == "--script") {
            scriptFile = value;
        } else {
            return usage();
        }
    }

    // The signals are taken by sigwait below, not by whichever server thread gets them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zenta::fake::FakePlatforms platforms;
    try {
        if (!scriptFile.empty()) {
            std::ifstream in(scriptFile);
            if (!in) {
                std::cerr << "zenta-fake-platforms: cannot read " << scriptFile << '\n';
                return 1;
            }
            platforms.loadScript(nlohmann::json::parse(in));
        }
        const int bound = platforms.start(host, port);
        std::cout << bound << std::endl;
        std::cerr << "zenta-fake-platforms: listening on " << platforms.baseUrl() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "zenta-fake-platforms: " << error.what() << '\n';
        return 1;
    }
    int received = 0;
    sigwait(&signals, &received);
    platforms.stop();
    return 0;
}
