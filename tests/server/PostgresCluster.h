// A private PostgreSQL cluster for the tests of one process: made with
// initdb in a temporary folder, reached only through a unix socket in that
// folder, stopped and removed at exit. As root, the cluster runs as the
// user "nobody" (PostgreSQL refuses to run as root).
#pragma once

#include <string>

class PostgresCluster {
public:
    // The process's cluster, started on first use.
    static PostgresCluster& shared();

    // The PostgreSQL programs are not installed here.
    bool absent() const { return absent_; }
    // Why the cluster could not start ("" when it runs).
    const std::string& problem() const { return problem_; }
    // The address of a new, empty database; "" when that failed.
    std::string freshDatabase();

    ~PostgresCluster();

private:
    PostgresCluster();
    std::string run(const std::string& command) const; // "" on success, else the output
    std::string folder_;
    bool absent_ = false;
    bool started_ = false;
    std::string problem_;
    int databases_ = 0;
};
