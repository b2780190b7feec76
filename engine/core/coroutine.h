#pragma once
// The coroutine library's few names the routines use, from <coroutine> where the standard
// library has it, else from the older <experimental/coroutine> of some web toolchains (whose
// compiler finds the promise machinery there itself).
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
