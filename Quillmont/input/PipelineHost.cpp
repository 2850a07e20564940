/*
 * Supplies an empty body for a pure virtual method, which overrides can reach only by a qualified
 * call.
 */
#include "Quillmont/input/PipelineHost.h"

namespace corvane {

void PipelineHost::showDemoGesture(const Gesture&) {}

} // namespace corvane
