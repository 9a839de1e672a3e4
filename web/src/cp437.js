// Code page 437, the character set of DOS and of zip files whose names are not marked
// as UTF-8: its upper half, 0x80 to 0xFF.
const UPPER =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

export function decodeCp437(bytes) {
  let text = "";
  for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : UPPER[b - 0x80];
  return text;
}
