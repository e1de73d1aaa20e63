/*
 * Keeps one process-wide list of known loggers, looked up by serial number, with the port each was
 * found on. Every entry point takes the list's mutex and then searches through FindLocked.
 */
#include "NqLoggerCore/LoggerNodes.h"

#include <forward_list>
#include <mutex>
#include <new>

namespace nq::logger {
namespace {

struct NodeList {
    std::mutex mutex;
    std::forward_list<LoggerNode> nodes;  // newest first; freed when the library is unloaded
};

NodeList& List() {
    static NodeList list;
    return list;
}

// The caller must hold the mutex. The first match wins, so of two nodes with one serial the newer
// is found.
LoggerNode* FindLocked(NodeList& list, std::uint32_t serial) {
    for (LoggerNode& node : list.nodes)
        if (node.serial == serial) return &node;
    return nullptr;
}

}  // namespace

// The pointer outlives the lock: nothing here removes a node, and adding to a forward_list moves
// none.
LoggerNode* FindLoggerNode(std::uint32_t serial) {
    NodeList& list = List();
    std::lock_guard lock(list.mutex);
    return FindLocked(list, serial);
}

int AddLoggerNode(std::uint32_t serial) {
    NodeList& list = List();
    std::lock_guard lock(list.mutex);
    try {
        list.nodes.emplace_front(serial);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int LoggerPortOf(std::uint32_t serial) {
    NodeList& list = List();
    std::lock_guard lock(list.mutex);
    const LoggerNode* node = FindLocked(list, serial);
    return node ? node->port : -1;
}

void SetLoggerPort(std::uint32_t serial, int port) {
    NodeList& list = List();
    std::lock_guard lock(list.mutex);
    if (LoggerNode* node = FindLocked(list, serial)) node->port = port;
}

// Updates the port of a known serial, or adds a node first; -1 means no memory.
int RecordLogger(std::uint32_t serial, int port) {
    NodeList& list = List();
    std::lock_guard lock(list.mutex);
    LoggerNode* node = FindLocked(list, serial);
    if (!node) {
        try {
            node = &list.nodes.emplace_front(serial);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    node->port = port;
    return 0;
}

}  // namespace nq::logger
