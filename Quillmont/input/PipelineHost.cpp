#include "Quillmont/input/PipelineHost.h"

void PipelineHost::showDemoGesture(const Gesture&) {}
