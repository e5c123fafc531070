#pragma once
// Qt delivers events without exceptions, so every window handler runs through `guarded`: a
// silent cancellation or a stop at the person's request ends the action quietly, any other
// error goes to the application-wide handler (the error form once the host session is
// attached).

#include "host/core/ui.h"

#include <exception>
#include <functional>
#include <utility>

namespace zenta {

using UnhandledErrorHandler = std::function<void(const std::exception&)>;

void setUnhandledErrorHandler(UnhandledErrorHandler handler);
// Shows the error through the installed handler (a plain message box when none is installed).
void reportUnhandled(const std::exception& error);

template <class F> void runGuarded(F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const SilentCancel&) {
    } catch (const OperationCancelled&) {
        // Stopped at the person's request; the operation has said where.
    } catch (const std::exception& error) {
        reportUnhandled(error);
    }
}

template <class F> auto guarded(F action) {
    return [action = std::move(action)](auto&&... args) {
        runGuarded([&] { action(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace zenta
