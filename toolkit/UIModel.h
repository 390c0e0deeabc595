// The toolkit's model: controls, their manager and the render seam, with no window.
#pragma once

#include "UIButton.h"
#include "UIContainer.h"
#include "UIControl.h"
#include "UIGifAnim.h"
#include "UILabel.h"
#include "UIManager.h"
#include "UINotify.h"
#include "UIRender.h"
