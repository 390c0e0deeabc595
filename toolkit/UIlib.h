// Everything a program on the toolkit needs: the controls and their manager, and windows.
#pragma once

#include "UIModel.h"
#include "UIWindow.h"
#include "UIWindowImplBase.h"
