'use strict';
// One error class per failing status of the library, each an ImgseekError with `status` (the
// library's number) and `reason` (its sentence, with the decoder's reason for an undecodable image).
class ImgseekError extends Error {
  constructor(status, reason) {
    super(reason);
    this.name = this.constructor.name;
    this.status = status;
    this.reason = reason;
  }
}

const classes = {};
for (const [status, name] of [[2, 'InvalidArgumentError'], [3, 'SourceUndecodableError'],
  [4, 'TemplateUndecodableError'], [5, 'SourceTooLargeError'], [6, 'TemplateTooLargeError'],
  [7, 'TemplateLargerError'], [8, 'OutOfMemoryError']]) {
  classes[name] = { [name]: class extends ImgseekError {} }[name];
  classes[name].status = status;
}

function errorFor(status, reason) {
  const found = Object.values(classes).find((c) => c.status === status);
  return found ? new found(status, reason) : new ImgseekError(status, reason);
}

module.exports = { ImgseekError, errorFor, ...classes };
