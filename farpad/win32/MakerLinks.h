/* The maker's addresses, shown in the about box's template and opened by its links. */
#pragma once

#define FARPAD_MAKER_EMAIL "fc@quorvik.test"
#define FARPAD_MAKER_HOMEPAGE "http://www.quorvik.test/farcontrol/"
