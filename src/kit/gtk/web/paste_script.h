// The page side of a paste (see paste.h), run at document start in every
// frame, in the host's own script world: the page can neither call the
// host's handler nor change what this script uses (its constructors, its
// listeners). Only the engine's own paste event (isTrusted: the user's key
// or menu) asks the host for the clipboard.
#pragma once

namespace kit::gtk::paste {

inline constexpr char kWorld[] = "lanque-paste";
inline constexpr char kHandler[] = "lanquePaste";

inline constexpr char kScript[] = R"js((() => {
'use strict';
const handlers = window.webkit && window.webkit.messageHandlers;
const host = handlers && handlers.lanquePaste;
if (!host) return;

const textTypes = new Set(['text', 'search', 'url', 'tel', 'email', 'password']);

// Where the engine's paste would have gone: a text field, or the editable
// host that holds the selection (plain: it takes text only).
function fieldFor(target) {
  if (target instanceof HTMLTextAreaElement || (target instanceof HTMLInputElement && textTypes.has(target.type))) {
    return target.disabled || target.readOnly ? null : {field: target, plain: true};
  }
  const selection = getSelection();
  const node = selection && selection.rangeCount ? selection.anchorNode : null;
  let editable = node && (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement);
  if (!editable || !editable.isContentEditable) return null;
  while (editable.parentElement && editable.parentElement.isContentEditable) editable = editable.parentElement;
  return {field: editable, plain: editable.contentEditable === 'plaintext-only'};
}

// Still where the user pasted: the field has the focus, or the selection
// is still inside the editable host.
function stillThere(place) {
  if (place.field instanceof HTMLInputElement || place.field instanceof HTMLTextAreaElement) {
    return document.activeElement === place.field;
  }
  const selection = getSelection();
  return !!selection && selection.rangeCount > 0 && place.field.contains(selection.anchorNode);
}

function pasteByDefault(place, held) {
  if (!place || !stillThere(place)) return;
  if (place.plain) {
    if (typeof held.text === 'string') document.execCommand('insertText', false, held.text);
  } else if (typeof held.html === 'string') {
    document.execCommand('insertHTML', false, held.html);
  } else if (typeof held.text === 'string') {
    document.execCommand('insertText', false, held.text);
  } else if (typeof held.png === 'string') {
    document.execCommand('insertImage', false, 'data:image/png;base64,' + held.png);
  }
}

// The page's data: the engine's texts where it gave them (`own`, type to
// text, in its order), the host's otherwise, and the host's picture.
function transferOf(held, own) {
  const data = new DataTransfer();
  if (own) {
    for (const type of Object.keys(own)) data.setData(type, own[type]);
  } else {
    if (typeof held.text === 'string') data.setData('text/plain', held.text);
    if (typeof held.html === 'string') data.setData('text/html', held.html);
  }
  if (typeof held.png === 'string') {
    const binary = atob(held.png);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    data.items.add(new File([bytes], 'image.png', {type: 'image/png'}));
  }
  return data;
}

// The engine gives data of its own for most texts; none for pictures, and
// for some owners' texts no type, or a type with an empty text.
function engineGave(data) {
  return !!data && data.types.length > 0 &&
      Array.prototype.every.call(data.types, (type) => type === 'Files' || data.getData(type) !== '');
}

// The engine's texts, read while its event runs.
function textsOf(data) {
  const texts = {};
  for (const type of Array.prototype.slice.call(data.types)) {
    if (type !== 'Files') texts[type] = data.getData(type);
  }
  return texts;
}

addEventListener('paste', (event) => {
  if (!event.isTrusted) return;
  // Where the engine hands the page the data itself, it is left alone;
  // unless it is HTML, which a copied picture comes with (browsers and chat
  // programs offer both), and the engine gave no picture.
  const given = event.clipboardData;
  let own = null;
  if (engineGave(given)) {
    const types = Array.prototype.slice.call(given.types);
    if (types.includes('Files') || !types.includes('text/html')) return;
    own = textsOf(given);
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  const target = event.target;
  const place = fieldFor(target);
  host.postMessage('paste').then((given) => {
    // An empty clipboard still pastes, with nothing, as other browsers do.
    const held = given || {};
    if (!target.isConnected) return;
    const paste = new ClipboardEvent('paste', {
      clipboardData: transferOf(held, own), bubbles: true, cancelable: true, composed: true});
    if (target.dispatchEvent(paste)) pasteByDefault(place, held);
  }, () => {});
}, true);
})();)js";

}  // namespace kit::gtk::paste
