# Writes the long-chain schema of the cycles check: the paint box's repaint
# fires a fan whose first output starts a chain of HUBS hubs, longer than the
# dispatcher lets events nest, whose last hub would draw a red rectangle, and
# whose second output draws a blue one. cmake -DOUTPUT=file.toml -DHUBS=n -P this file.
set(text "# Written by the build (tests/e2e/LongChain.cmake).\n\n[program]\nname = \"Cycles\"\n")
string(APPEND text "\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\nCaption = \"Zelmo Cycles\"\n")
string(APPEND text "\n[[element]]\nname = \"Box\"\nclass = \"PaintBoxVCL\"\nLeft = 40\nTop = 30\nWidth = 200\n"
       "Height = 100\nClearColor = \"clSkyBlue\"\n")
string(APPEND text "\n[[element]]\nname = \"Fan\"\nclass = \"Hub\"\n")
foreach(rectangle "Blue;0x0014000A" "Red;0x00140064")
  list(GET rectangle 0 colour)
  list(GET rectangle 1 at)
  string(APPEND text "\n[[element]]\nname = \"${colour}\"\nclass = \"Img_Rectangle\"\nPoint1 = ${at}\n"
         "Point2 = 0x00280028\nPoint2AsOffset = true\nBgColor = \"cl${colour}\"\nColor = \"cl${colour}\"\n")
endforeach()
set(links "\n[[link]]\nfrom = \"Box.OnRedraw\"\nto = \"Fan.Fire\"\n")
string(APPEND links "\n[[link]]\nfrom = \"Fan.OnEvent[0]\"\nto = \"H0.Fire\"\n")
string(APPEND links "\n[[link]]\nfrom = \"Fan.OnEvent[1]\"\nto = \"Blue.Draw\"\n")
math(EXPR last "${HUBS} - 1")
foreach(i RANGE ${last})
  string(APPEND text "\n[[element]]\nname = \"H${i}\"\nclass = \"Hub\"\nOutCount = 1\n")
  if(i LESS last)
    math(EXPR next "${i} + 1")
    string(APPEND links "\n[[link]]\nfrom = \"H${i}.OnEvent[0]\"\nto = \"H${next}.Fire\"\n")
  endif()
endforeach()
string(APPEND links "\n[[link]]\nfrom = \"H${last}.OnEvent[0]\"\nto = \"Red.Draw\"\n")
string(APPEND links "\n[[link]]\nfrom = \"Blue.Bitmap\"\nto = \"Box.Bitmap\"\n")
string(APPEND links "\n[[link]]\nfrom = \"Red.Bitmap\"\nto = \"Box.Bitmap\"\n")
file(WRITE ${OUTPUT}.new "${text}${links}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
