/*
 * Sends Back of this login to the question-sheet opener instead.
 */
#include "admin/w_login_scorexk.h"

void w_login_scorexk::open_back_window()
{
    if (login_xk_opener()) login_xk_opener()();
}
