// InputFieldLogin: set on Start, once the builder has filled the fields in.
#include "menu/InputFieldLogin.h"

#include "platform/ui/InputField.h"

void InputFieldLogin::Start()
{
    if (inputField)
        inputField->colors.normalColor = color;
}
