// One message of the support forum as the forum list shows it.
#pragma once

#include "engine/Ref.h"

#include <string>

class supportmessage : public eng::Ref {
public:
    // A message with the two texts, id 0, thread id 0 and an empty pid: the
    // form of a message posted here and not yet read back from the server.
    static eng::RefPtr<supportmessage> create(const std::string& message, const std::string& name)
    {
        auto m = eng::makeRef<supportmessage>();
        m->message = message;
        m->name = name;
        return m;
    }

    int id = 0;          // message id on the server; 0 for a message inserted here
    std::string message; // "msg"
    std::string name;    // the poster's display name
    std::string pid;     // the poster's player id; kept, not shown
    int thid = 0;        // thread id; kept, not shown
};
