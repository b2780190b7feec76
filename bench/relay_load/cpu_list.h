#pragma once
// Core lists as taskset writes them ("10-12,14"), for pinning the relay and the generator to
// cores of their own, and the kernel's count of datagrams it dropped for full receive buffers.
#include <sched.h>

#include <optional>
#include <string>

namespace load {

// The set named by `list`, or nothing when it is malformed or names no core.
std::optional<cpu_set_t> ParseCpuList(const std::string& list);
// Datagrams the machine's UDP sockets dropped so far because their receive buffers were full
// (-1 when unknown).
long long UdpReceiveBufferErrors();

}  // namespace load
