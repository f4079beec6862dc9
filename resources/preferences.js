// The level cells of the preferences grid, for a browser showing the page: a click shows the
// new level at once; the program itself writes the page again after the click.

// The picture of line lineId becomes image, and cellId is the line's marked cell.
function ChangeImage(lineId, cellId, image) {
  var line = document.getElementById(lineId);
  if (line) {
    var pictures = line.getElementsByTagName("img");
    if (pictures.length > 0) pictures[0].src = image;
  }
  for (var c = 0; c < 5; ++c) {
    var cell = document.getElementById(lineId + "-" + c);
    if (!cell) continue;
    var marked = cell.id == cellId;
    cell.style.backgroundColor = marked ? "rgb(160,227,255)" : "rgb(231,255,255)";
    cell.style.borderStyle = marked ? "solid" : "none";
  }
}

// The same for every line of a group: lines lists their ids, suffix names the cell.
function ChangeImages(lines, suffix, image, unused) {
  for (var i = 0; i < lines.length; ++i) ChangeImage(lines[i], lines[i] + suffix, image);
}
