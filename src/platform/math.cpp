#include "platform/math.hpp"
